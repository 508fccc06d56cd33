/*
 * Collects payload bytes between Start and the moment the announced section_length has arrived,
 * then lets the checksum decide whether the section counts.
 */
#include "stream/analysis/section_gatherer.h"

#include "stream/analysis/crc32_mpeg.h"
#include "stream/analysis/psi_sections.h"

#include <algorithm>

namespace ondrel::stream {

void SectionGatherer::Start()
{
    bytes_.clear();
    gathering_ = true;
}

void SectionGatherer::Clear()
{
    bytes_.clear();
    gathering_ = false;
}

void SectionGatherer::Release()
{
    Clear();
    bytes_.shrink_to_fit();
}

void SectionGatherer::Append(const uint8_t* bytes, int count)
{
    if (!gathering_ || count <= 0)
        return;
    // With 1000 bytes held, 24 more fit.
    const int room = MaxSectionBytes - size();
    const int taken = std::min(count, room);
    if (taken > 0)
        bytes_.insert(bytes_.end(), bytes, bytes + taken);
}

int SectionGatherer::CompleteSection()
{
    if (!gathering_ || size() < 3)
        return 0;
    const int sectionLength = DecodeSectionLength(bytes_.data());
    if (sectionLength >= SectionLengthLimit) {
        gathering_ = false;
        return 0;
    }
    const int sectionSize = 3 + sectionLength;
    if (size() < sectionSize)
        return 0;
    // Cleared before the CRC test, so a damaged section is given up until the next Start. Surplus
    // bytes stay in the buffer but are not part of the returned size.
    gathering_ = false;
    return ReceivedSectionIntact(bytes_.data(), size_t(sectionSize)) ? sectionSize : 0;
}

} // namespace ondrel::stream
