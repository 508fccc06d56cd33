/*
 * Finds a front-end module's fixed constants by its kind in a small read-only table.
 */
#include "nim_kinds.h"

#include <array>

namespace ondrel::frontend {

namespace {
// The values are matched to NimKindRow's fields by position, so both must keep the same order.
constexpr std::array<NimKindRow, 5> rows = {{
    {1, 0xD0, 16'000'000, 0x000, 650'000, 2'600'000, 65'000, 31},
    {2, 0xD0, 16'000'000, 0x000, 650'000, 2'600'000, 65'000, 44},
    {3, 0xD4, 27'000'000, 0x000, 950'000, 2'150'000, 65'000, 31},
    {5, 0xD2, 30'000'000, 0x200, 144'000, 2'450'000, 65'000, 31},
    {7, 0xD6, 30'000'000, 0x200, 650'000, 2'600'000, 65'000, 44},
}};
} // namespace

const NimKindRow* NimKindRowFor(uint8_t kind)
{
    for (const NimKindRow& row : rows)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

} // namespace ondrel::frontend
