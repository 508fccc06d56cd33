// The [Report] decibel settings take only numbers a receiver can measure; the log shows the number taken
// whole.
#include "app/config/config_conversions.h"
#include "app/config/config_read.h"

#include <gtest/gtest.h>

#include <string>

using namespace ondrel::app;
using ondrel::receiver::ProfileFile;

namespace {

struct Bound {
    const char* text;
    // Also picks the expected log line: a value expects the formatted number, nothing expects the
    // error text.
    std::optional<double> taken; // nothing: refused, the default kept
};

// Puts a single key into an in-memory [Report] section and converts it beside an empty second
// profile and a default context, so the result reflects that key alone.
ConfigReadResult ReadReport(const std::string& key, const char* text)
{
    const ProfileFile file = ProfileFile::FromText("[Report]\n" + key + "=" + text + "\n");
    return ConvertConfiguration(file, ProfileFile::FromText(""), ConfigReadContext{});
}

} // namespace

TEST(ConfigReportBounds, AdjustmentsAndCnMinimumsOutsideFiftyDecibelsAreRefused)
{
    // The limits are inclusive: 50 and -50 are taken, 50.01 is refused. Exponents are read, so 5e1
    // counts as 50, and 1e-300 is in range although its log line shows 0.00.
    const Bound cases[] = {
        {"1e308", std::nullopt}, {"1e23", std::nullopt},   {"-1e23", std::nullopt}, {"50.01", std::nullopt},
        {"-50.01", std::nullopt}, {"50", 50.0},            {"-50", -50.0},          {"12.5", 12.5},
        {"5e1", 50.0},           {"1e-300", 1e-300},
    };
    for (const Bound& c : cases) {
        const ConfigReadResult adjust = ReadReport("S2_16APSK_adjust", c.text);
        EXPECT_EQ(adjust.Step6Report.Adjust16APSK, c.taken.value_or(0)) << c.text;
        EXPECT_EQ(adjust.Step6Report.memo.at(2), c.taken ? "Adjust16APSK: " + FormatNumber("%.2f", *c.taken)
                                                         : "error reading Adjust16APSK in ondrelConfig.ini")
            << c.text;

        const ConfigReadResult cn = ReadReport("CNRmini_S_67", c.text);
        // The setting keeps the text as written, so 5e1 becomes "5e1dB", not "50dB"; a refused
        // text leaves 5.5dB.
        EXPECT_EQ(cn.Settings.Get("CNRmini_S_67"), c.taken ? std::string(c.text) + "dB" : "5.5dB") << c.text;
        EXPECT_EQ(cn.Step6Report.memo.at(5 + 4), c.taken ? "CNRmini_67: " + FormatNumber("%.2f", *c.taken)
                                                         : "error reading CNRmini_S_67 in ondrelConfig.ini")
            << c.text;
    }
}

TEST(ConfigReportBounds, NumbersAreFormattedWhole)
{
    // A fixed-size buffer would cut this result short, hence the checks on its length and both
    // ends.
    const std::string huge = FormatNumber("%.2f", 1e308);
    EXPECT_EQ(huge.size(), 309u + 3u); // 309 digits, the point and two decimals
    EXPECT_EQ(huge.substr(0, 4), "1000");
    EXPECT_EQ(huge.substr(huge.size() - 3), ".00");
    EXPECT_EQ(FormatNumber("%.5d", 250), "00250");
}
