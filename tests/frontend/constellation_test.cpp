// The constellation and the carrier-offset trace on the default simulated board, offscreen and in virtual
// time: sampling into ConstellIQ and the ring (a failed read keeps its slot, a full-scale symbol lands on the
// panel's edge), one drawing per refresh tick and no sampling inside one, the four clusters of the board's
// QPSK carrier, and the trace's storing, wrapping and drawing.
#include "tick_board.h"

#include "frontend/constellation.h"
#include "frontend/offset_trace.h"
#include "hardware/demod_registers.h"
#include "hardware/demod_signal.h"
#include "widgets/bitmap.h"
#include "widgets/color.h"

#include <QFrame>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace ondrel::testing {
namespace {

namespace reg = hw::demodreg;
using widgets::ToQRgb;

const QRgb Yellow = ToQRgb(widgets::clYellow);
const QRgb Black = ToQRgb(widgets::clBlack);

// The tick board with the constellation wired into the tick's first and last steps, as the window does.
struct ConstellationBoard : TickBoard {
    ConstellationBoard()
    {
        displays.on["suspendConstellation"] = [this] { constellation.Suspend(); };
        displays.on["resumeConstellation"] = [this] { constellation.Resume(); };
    }
    // `runs` sampling runs, 10 ms of virtual time apart.
    void sample(int runs)
    {
        for (int i = 0; i < runs; ++i) {
            clock.advance(frontend::Constellation::SampleIntervalMs * 1000);
            constellation.rempli_16val_TabloConstellations();
        }
    }
    // What zConstell shows at (x, y).
    QRgb shown(int x, int y) const { return constellation.zConstell->grab(QRect(x, y, 1, 1)).toImage().pixel(0, 0); }

    frontend::Constellation constellation{*demod, state, &instrumentsPanel};
};

TEST(Constellation, FailedReadsKeepTheirSlotsInTheSamplesAndTheRing)
{
    ConstellationBoard b;
    b.sample(1);
    ASSERT_EQ(b.state.ConstellRing.position, 16);
    for (size_t k = 0; k < 16; ++k) {
        b.state.ConstellIQ.I[k] = 999;
        b.state.ConstellIQ.Q[k] = -999;
        b.state.ConstellRing.points[16 + k] = {999, -999};
    }
    // The demodulator refuses every transaction for one batch: the first failed read (retried to the end
    // by the register layer) ends the run.
    b.channelA().setNackFaults({sim::NackFault{b.demod->DemodI2cAddress, 0, -1}});
    int8_t i = 0;
    int8_t q = 0;
    b.channelA().clearBusLog();
    ASSERT_FALSE(hw::ReadConstellationPoint(*b.demod, i, q));
    const size_t oneFailedRead = b.channelA().busLog().size();
    b.channelA().clearBusLog();
    b.sample(1);
    // One failed read, after the run's first write sent whole (its transactions all refused on the bus).
    const size_t runLog = b.channelA().busLog().size();
    EXPECT_GE(runLog, oneFailedRead);
    EXPECT_LE(runLog - oneFailedRead, 12u * 8); // at most a dozen reads of eight bus events each
    for (size_t k = 0; k < 16; ++k) {
        EXPECT_EQ(b.state.ConstellIQ.I[k], 999) << k;
        EXPECT_EQ(b.state.ConstellIQ.Q[k], -999) << k;
        EXPECT_EQ(b.state.ConstellRing.points[16 + k], (receiver::ConstellationRing::Point{999, -999})) << k;
    }
    // The position moves on by the batch all the same; the next batch that reads fills its slots.
    EXPECT_EQ(b.state.ConstellRing.position, 32);
    b.channelA().setNackFaults({});
    b.sample(1);
    for (size_t k = 0; k < 16; ++k) {
        EXPECT_LE(std::abs(b.state.ConstellIQ.I[k]), 128) << k;
        EXPECT_LE(std::abs(b.state.ConstellIQ.Q[k]), 128) << k;
    }
    EXPECT_EQ(b.state.ConstellRing.position, 48);
}

TEST(Constellation, AFullScaleSymbolIsClampedAndDrawnAtThePanelsEdge)
{
    ConstellationBoard b;
    b.state.ConstellScale = 1.2;
    b.force(reg::ISYMB, 120);  // x 1.2 = 144: clamped to 128
    b.force(reg::QSYMB, 0x88); // -120
    b.sample(1);
    for (size_t k = 0; k < 16; ++k) {
        EXPECT_EQ(b.state.ConstellIQ.I[k], 128);
        EXPECT_EQ(b.state.ConstellIQ.Q[k], -128);
        EXPECT_EQ(b.state.ConstellRing.points[k], (receiver::ConstellationRing::Point{58, -58}));
    }
    EXPECT_EQ(b.constellation.DrawCount(), 0u); // sampling draws nothing
    b.tickAfter();
    ASSERT_EQ(b.constellation.DrawCount(), 1u);
    // The panel's centre is (60, 60): the point 58 pixels right and up; the other slots still at the centre.
    EXPECT_EQ(b.shown(118, 2), Yellow);
    EXPECT_EQ(b.shown(60, 60), Yellow);
    EXPECT_EQ(b.shown(2, 118), Black);
    EXPECT_EQ(b.shown(119, 1), Black); // the panel's own black beyond the 119-pixel picture
}

TEST(Constellation, OneDrawingPerTickAndNoSamplingInsideATick)
{
    ConstellationBoard b;
    // The sampling timer firing inside a tick (a nested event loop) changes nothing.
    std::vector<uint16_t> insideBefore;
    std::vector<uint16_t> insideAfter;
    b.displays.on["CnToneTick"] = [&] {
        insideBefore.push_back(b.state.ConstellRing.position);
        b.constellation.rempli_16val_TabloConstellations();
        insideAfter.push_back(b.state.ConstellRing.position);
    };
    for (uint64_t tick = 1; tick <= 5; ++tick) {
        b.sample(10);
        b.tickAfter();
        EXPECT_EQ(b.constellation.DrawCount(), tick);
        // The drawing took the tick's clearing of ConstellDrawPending.
        EXPECT_TRUE(b.state.ConstellDrawPending);
    }
    EXPECT_EQ(insideBefore.size(), 5u);
    EXPECT_EQ(insideBefore, insideAfter);
    // Sampling goes on after the tick.
    const uint16_t position = b.state.ConstellRing.position;
    b.sample(1);
    EXPECT_EQ(b.state.ConstellRing.position, (position + 16) % 1024);

    // The shut-down: no sampling and no drawing, whatever the tick does.
    b.constellation.Start();
    EXPECT_TRUE(b.constellation.TmrConstell.isActive());
    EXPECT_EQ(b.constellation.TmrConstell.interval(), 10);
    b.constellation.Stop();
    EXPECT_FALSE(b.constellation.TmrConstell.isActive());
    b.constellation.Start();
    EXPECT_FALSE(b.constellation.TmrConstell.isActive());
    b.sample(1);
    b.tickAfter();
    EXPECT_EQ(b.state.ConstellRing.position, (position + 16) % 1024);
    EXPECT_EQ(b.constellation.DrawCount(), 5u);
}

TEST(Constellation, TheBoardsQpskCarrierShowsFourClusters)
{
    ConstellationBoard b;
    b.tuneToCarrier();
    ASSERT_TRUE(b.tickUntil([&] { return frontend::LampOn(*b.controls.LedLockDefinitif); }));
    // 64 runs fill the ring; a tick every ten.
    for (int i = 0; i < 7; ++i) {
        b.sample(10);
        b.tickAfter();
    }
    // One cluster per quadrant, each well clear of the axes.
    std::array<int, 4> count{};
    std::array<double, 4> meanX{};
    std::array<double, 4> meanY{};
    for (const auto& p : b.state.ConstellRing.points) {
        const int q = (p.x < 0 ? 1 : 0) + (p.y < 0 ? 2 : 0);
        ++count[q];
        meanX[q] += std::abs(p.x);
        meanY[q] += std::abs(p.y);
    }
    for (int q = 0; q < 4; ++q) {
        EXPECT_GT(count[q], 200) << q;
        EXPECT_GT(meanX[q] / count[q], 8) << q;
        EXPECT_GT(meanY[q] / count[q], 8) << q;
    }
    // The picture shows them: yellow in every quadrant of the panel, off its axes.
    std::array<int, 4> yellow{};
    const QImage picture = b.constellation.zConstell->grab().toImage();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (x != 60 && y != 60 && picture.pixel(x, y) == Yellow)
                ++yellow[(x < 60 ? 1 : 0) + (y < 60 ? 2 : 0)];
    for (int q = 0; q < 4; ++q)
        EXPECT_GT(yellow[q], 40) << q;
}

// The trace on the tick board's settings panel, with its expert switch and scan width radio.
struct TraceBoard : TickBoard {
    // The picture TraceDerot holds, at (x, y).
    QRgb held(int x, int y) const { return TraceDerot.BitMap().pixel(x, y); }
    // What ImageTrace shows at (x, y).
    QRgb shown(int x, int y) const { return trace.ImageTrace->grab(QRect(x, y, 1, 1)).toImage().pixel(0, 0); }

    widgets::TzBitmap TraceDerot{&settingsPanel};
    frontend::OffsetTrace trace{state, &settingsPanel, TraceDerot, *controls.ExpertOnOff, *tuning.FreqScanWidthRg};
};

TEST(OffsetTrace, TheFirstDrawingInitialisesAndTheExpertViewDecidesWhatIsStored)
{
    TraceBoard b;
    EXPECT_FALSE(b.trace.TraceInitialised());
    b.controls.ExpertOnOff->SetTag(1);
    b.state.FoundCarrierOffset = 40;
    b.trace.dessineTraceDerot(); // initialises: nothing stored yet
    EXPECT_TRUE(b.trace.TraceInitialised());
    EXPECT_EQ(b.TraceDerot.size(), QSize(364, 130));
    EXPECT_EQ(b.TraceDerot.BitMap().size(), QSize(364, 130));
    EXPECT_EQ(b.trace.History().TraceCount(), 0);

    // With the expert view off the trace is redrawn, and nothing is stored.
    b.controls.ExpertOnOff->SetTag(0);
    QImage red(364, 130, QImage::Format_RGB32);
    red.fill(Qt::red);
    b.TraceDerot.SetBitMap(red);
    for (int i = 0; i < 3; ++i)
        b.trace.dessineTraceDerot();
    EXPECT_EQ(b.trace.History().TraceCount(), 0);
    EXPECT_EQ(b.held(0, 0), Black);
    EXPECT_EQ(b.held(182, 129), ToQRgb(widgets::clHighlight));

    // On: one offset per drawing.
    b.controls.ExpertOnOff->SetTag(1);
    b.trace.dessineTraceDerot();
    b.trace.dessineTraceDerot();
    EXPECT_EQ(b.trace.History().TraceCount(), 2);
    EXPECT_EQ(b.trace.History().At(2), 40);
}

TEST(OffsetTrace, The131stStoreGoesToIndexOneAndIsDrawnOnTheBottomRow)
{
    TraceBoard b;
    b.controls.ExpertOnOff->SetTag(1);
    b.state.TargetCarrierOffset = -37;
    b.state.FoundCarrierOffset = -37; // on the target
    ASSERT_EQ(b.tuning.FreqScanWidthRg->ItemIndex(), -1); // no item: the form's "+/-500 kHz"
    b.trace.dessineTraceDerot();
    for (int k = 0; k < 130; ++k)
        b.trace.dessineTraceDerot();
    b.state.FoundCarrierOffset = -37 + 250; // +R/2
    b.trace.dessineTraceDerot();
    EXPECT_EQ(b.trace.History().TracePosition(), 1);
    EXPECT_EQ(b.trace.History().TraceCount(), 130);
    // Held and shown: three quarters across the bottom row, the older ones on the centre line.
    for (const auto& pixel : {std::pair{273, 129}, std::pair{182, 100}}) {
        EXPECT_EQ(b.held(pixel.first, pixel.second), Yellow) << pixel.first << "," << pixel.second;
        EXPECT_EQ(b.shown(pixel.first, pixel.second), Yellow) << pixel.first << "," << pixel.second;
    }
    EXPECT_EQ(b.held(182, 129), ToQRgb(widgets::clHighlight));

    // A narrower scan width narrows the range: +250 kHz is past the right edge at +/-125 kHz.
    b.tuning.FreqScanWidthRg->SetItemIndex(6);
    b.controls.ExpertOnOff->SetTag(0);
    b.trace.dessineTraceDerot();
    int bottomRowYellow = 0;
    for (int x = 0; x < 364; ++x)
        bottomRowYellow += b.held(x, 129) == Yellow;
    EXPECT_EQ(bottomRowYellow, 0);
    EXPECT_EQ(b.held(182, 100), Yellow);
}

TEST(OffsetTrace, ANewImageSizeStartsTheTraceAgain)
{
    TraceBoard b;
    b.controls.ExpertOnOff->SetTag(1);
    for (int k = 0; k < 20; ++k)
        b.trace.dessineTraceDerot();
    ASSERT_EQ(b.trace.History().TraceCount(), 19);
    b.trace.ImageTrace->resize(200, 60);
    b.trace.dessineTraceDerot();
    EXPECT_EQ(b.trace.History().TraceCount(), 0);
    EXPECT_EQ(b.trace.History().Rows(), 60);
    EXPECT_EQ(b.TraceDerot.BitMap().size(), QSize(200, 60));
    EXPECT_EQ(b.held(100, 59), ToQRgb(widgets::clHighlight));
    for (int k = 0; k < 100; ++k)
        b.trace.dessineTraceDerot();
    EXPECT_EQ(b.trace.History().TraceCount(), 60);
}

} // namespace
} // namespace ondrel::testing
