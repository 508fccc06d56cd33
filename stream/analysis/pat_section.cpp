/*
 * Turns a whole programme association section into pairs of program number and PID, keeping no
 * more than the fixed array holds.
 */
#include "stream/analysis/psi_sections.h"

#include <algorithm>

namespace ondrel::stream {

bool DecodePatSection(const uint8_t* s, int size, PatSection& pat)
{
    // Header (8 bytes) and CRC (4): section_length at least 9.
    if (size < 12)
        return false;
    pat.header = DecodeSectionHeader(s);
    const int sectionLength = size - 3;
    // A section_length of 17 gives (17 - 9) / 4 = 2 entries; leftover bytes are ignored.
    const int count = sectionLength < 13 ? 0 : (sectionLength - 9) / 4;
    pat.entry_count = uint8_t(std::min<int>(count, int(pat.entries.size())));
    for (int i = 0; i < pat.entry_count; ++i) {
        const uint8_t* e = s + 8 + 4 * i;
        pat.entries[i].program_number = uint16_t((e[0] << 8) | e[1]);
        pat.entries[i].PID = uint16_t(((e[2] & 0x1F) << 8) | e[3]);
    }
    return true;
}

} // namespace ondrel::stream
