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
    const int room = MaxSectionBytes - size();
    const int taken = std::min(count, room);
    if (taken > 0)
        bytes_.insert(bytes_.end(), bytes, bytes + taken);
}

int SectionGatherer::CompleteSection()
{
    if (!gathering_ || size() < 3)
        return 0;
    const int sectionLength = ((bytes_[1] & 0x0F) << 8) | bytes_[2];
    if (sectionLength >= SectionLengthLimit) {
        gathering_ = false;
        return 0;
    }
    const int sectionSize = 3 + sectionLength;
    if (size() < sectionSize)
        return 0;
    gathering_ = false;
#ifdef ONDREL_FUZZ_IGNORE_CRC
    // Fuzzing build only: a mutated section passes without a valid CRC, so the decoders behind it are reached.
    return sectionSize;
#else
    return Crc32Mpeg(bytes_.data(), size_t(sectionSize)) == 0 ? sectionSize : 0;
#endif
}

} // namespace ondrel::stream
