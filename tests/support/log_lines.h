#pragma once
// Checks on the lines a window logged.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ondrel::testing {

// `expected` appear in `lines` in this order (other lines may come between).
inline ::testing::AssertionResult InOrder(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& expected)
{
    auto at = lines.begin();
    for (const std::string& e : expected) {
        at = std::find(at, lines.end(), e);
        if (at == lines.end())
            return ::testing::AssertionFailure() << "missing or out of order: \"" << e << "\"";
        ++at;
    }
    return ::testing::AssertionSuccess();
}

} // namespace ondrel::testing
