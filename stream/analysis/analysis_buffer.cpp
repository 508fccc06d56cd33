/*
 * Stores captured blocks and empties the store between captures. The lock keeps a copy and an
 * emptying apart, while the count alone tells the analysis which slots are ready.
 */
#include "stream/analysis/analysis_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ondrel::stream {

TsAnalysisBuffer::TsAnalysisBuffer()
    : slots_(static_cast<uint8_t*>(std::calloc(size_t(SlotCount) * BlockSize, 1)))
{
    if (!slots_)
        throw std::bad_alloc();
}

uint16_t TsAnalysisBuffer::AppendBlock(const uint8_t* block, uint16_t limit)
{
    // Taken before the lock, so an emptying that gets in between still rejects the block.
    return AppendBlock(block, limit, Generation());
}

uint16_t TsAnalysisBuffer::AppendBlock(const uint8_t* block, uint16_t limit, uint32_t generation)
{
    std::lock_guard lock(fillLock_);
    if (generation != generation_.load(std::memory_order_relaxed))
        return 0;
    const uint16_t slot = count_.load(std::memory_order_relaxed);
    // The limit is inclusive: with 9360, slot 9360 is still filled and the count ends at 9361.
    if (slot > limit || slot >= SlotCount)
        return 0;
    std::memcpy(slots_.get() + size_t(slot) * BlockSize, block, BlockSize);
    written_ = std::max(written_, slot + 1);
    // Raised after the copy, so whoever sees the new count also sees the block's bytes.
    count_.store(uint16_t(slot + 1), std::memory_order_release);
    return uint16_t(slot + 1);
}

void TsAnalysisBuffer::InitAnalyseBuffer()
{
    std::lock_guard lock(fillLock_);
    generation_.fetch_add(1, std::memory_order_acq_rel);
    count_.store(0, std::memory_order_release);
    // Slots from `written_` on are still zero from the last fill.
    std::memset(slots_.get(), 0, size_t(written_) * BlockSize);
    written_ = 0;
}

} // namespace ondrel::stream
