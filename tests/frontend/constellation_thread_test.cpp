// ConstellIQ between threads: the report thread reads the 32 samples without a lock while the main thread
// samples into them. Every value it reads is one the sampling wrote whole. tests/frontend/run-tsan.sh runs
// this under the thread sanitizer, which also reports any access to them that is not atomic.
#include "tick_board.h"

#include "frontend/constellation.h"
#include "hardware/demod_registers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ondrel::testing {
namespace {

namespace reg = hw::demodreg;

TEST(ConstellationThreads, TheReportThreadReadsWholeSamplesWhileSamplingRuns)
{
    TickBoard b;
    frontend::Constellation constellation{*b.demod, b.state, &b.instrumentsPanel};
    b.state.ConstellScale = 1.2;
    // The samples alternate between 128 (0x00000080) and -128 (0xFFFFFF80): a value read half old, half
    // new would be neither.
    std::atomic<bool> done{false};
    std::atomic<int64_t> reads{0};
    std::atomic<int64_t> torn{0};
    std::thread report([&] {
        while (!done.load()) {
            for (size_t k = 0; k < 16; ++k)
                for (const int32_t v : {b.state.ConstellIQ.I[k].load(), b.state.ConstellIQ.Q[k].load()})
                    if (v != 0 && v != 128 && v != -128)
                        torn.fetch_add(1);
            reads.fetch_add(1);
        }
    });
    while (reads.load() == 0)
        std::this_thread::yield();
    for (int run = 0; run < 400; ++run) {
        b.force(reg::ISYMB, run % 2 ? 120 : 0x88);
        b.force(reg::QSYMB, run % 2 ? 0x88 : 120);
        b.clock.advance(10'000);
        constellation.rempli_16val_TabloConstellations();
    }
    const int64_t readsWhileSampling = reads.load();
    done = true;
    report.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(readsWhileSampling, 1);
    EXPECT_EQ(b.state.ConstellIQ.I[0], 128); // the last run: 120 x 1.2, clamped
    EXPECT_EQ(b.state.ConstellIQ.Q[0], -128);
}

} // namespace
} // namespace ondrel::testing
