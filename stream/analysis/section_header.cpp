/*
 * Unpacks the header fields that the table decoders share, and the length that tells the gatherer
 * when a section is whole.
 */
#include "stream/analysis/psi_sections.h"

namespace ondrel::stream {

uint16_t DecodeSectionLength(const uint8_t* s) { return uint16_t(((s[1] & 0x0F) << 8) | s[2]); }

SectionHeader DecodeSectionHeader(const uint8_t* s)
{
    SectionHeader h;
    h.table_id = s[0];
    h.section_syntax_indicator = s[1] & 0x80;
    h.section_length = DecodeSectionLength(s);
    h.table_id_extension = uint16_t((s[3] << 8) | s[4]);
    // A byte of 0xC3 gives version 1 and current_next_indicator true.
    h.version_number = (s[5] >> 1) & 0x1F;
    h.current_next_indicator = s[5] & 0x01;
    h.section_number = s[6];
    h.last_section_number = s[7];
    return h;
}

} // namespace ondrel::stream
