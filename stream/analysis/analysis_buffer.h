#pragma once
// The capture buffer of the table analysis: the stream reader copies whole 1316-byte blocks (seven
// packets) into consecutive slots and publishes their number, AnalysisBlockCount, with release ordering;
// the analysis on the main thread reads it with acquire ordering and reads only the slots below it,
// which the reader never writes again until the buffer is emptied.
//
// Emptying (main thread) and storing a block (reader) exclude each other through a lock that is held for
// one block copy, or for the zero-fill of the slots written since the last emptying.
//
// Each emptying starts a new capture generation. The reader notes the generation before it reads a
// block and hands it back with the block: a block read before an emptying (bytes of the multiplex the
// analysis was reset away from) never enters the capture that the emptying started.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace ondrel::stream {

class TsAnalysisBuffer {
public:
    static constexpr int SlotCount = 9362;
    static constexpr int BlockSize = 1316;

    TsAnalysisBuffer();
    TsAnalysisBuffer(const TsAnalysisBuffer&) = delete;
    TsAnalysisBuffer& operator=(const TsAnalysisBuffer&) = delete;

    // Any thread: the capture generation now.
    uint32_t Generation() const { return generation_.load(std::memory_order_acquire); }

    // Stream reader: copies `block` (BlockSize bytes) into slot AnalysisBlockCount when that count is at
    // most `limit` and names a slot, and the block was read in capture generation `generation` (the
    // current one when left out), then raises the count by one. Returns the new count, 0 when the block
    // was not stored.
    uint16_t AppendBlock(const uint8_t* block, uint16_t limit);
    uint16_t AppendBlock(const uint8_t* block, uint16_t limit, uint32_t generation);

    // Any thread: the number of complete blocks stored.
    uint16_t AnalysisBlockCount() const { return count_.load(std::memory_order_acquire); }

    // Main thread: zero-fills the slots, sets AnalysisBlockCount to 0 and starts a new generation.
    void InitAnalyseBuffer();

    // Main thread: the stored block in `slot` (below AnalysisBlockCount()).
    const uint8_t* Block(int slot) const { return slots_.get() + size_t(slot) * BlockSize; }

private:
    struct FreeDeleter {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    // calloc: the slots read as zero, and memory is taken only as blocks arrive.
    std::unique_ptr<uint8_t[], FreeDeleter> slots_;
    std::atomic<uint16_t> count_{0};
    std::atomic<uint32_t> generation_{0}; // changed only under fillLock_
    std::mutex fillLock_;
    int written_ = 0; // slots written since the last zero-fill; guarded by fillLock_
};

} // namespace ondrel::stream
