// A signal during one of the bench's long button actions (the module test, the LCD test, a picture sent to
// the Digole byte by byte): the action ends at its next transfer or wait, and the Quit's exit steps run from
// the event loop, all within a second of the board time the program spends after the signal; both LNB
// supplies are off and every device is closed. Without the stop, the module test runs on for about ten
// seconds and the picture for minutes before the Quit can run.
#include "bench_window.h"

#include "support/signal_clock.h"
#include "tools/rendaxtest/picture_stream.h"
#include "tools/rendaxtest/picture_writer.h"
#include "widgets/end_signals.h"
#include "widgets/radio_group.h"

#include <QCoreApplication>
#include <QPushButton>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

// The picture writers' file: an image command and pixels enough for the whole picture.
class PictureFile {
public:
    PictureFile() : folder(std::filesystem::temp_directory_path() / ("rendaxtest-signal-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(folder);
        std::vector<char> bytes(rendaxtest::PictureBytes, 0x21);
        std::ofstream(folder / rendaxtest::PictureFileName, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    ~PictureFile() { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

struct Action {
    const char* name;
    std::function<QPushButton*(rendaxtest::Form1Controls&)> button;
    int64_t signalAfterMicros; // board time into the action
    bool loopDriven;           // sent from the event loop in slices (otherwise the click returns at its end)
};

const std::vector<Action>& Actions()
{
    static const std::vector<Action> actions = {
        {"Test NIM", [](rendaxtest::Form1Controls& c) { return c.TestNIMBtn; }, 250'000, false},
        {"the PCF8574 LCD test", [](rendaxtest::Form1Controls& c) { return c.TestLCD8574ABtn; }, 1'000'000, false},
        {"the 2.4-inch Digole picture", [](rendaxtest::Form1Controls& c) { return c.WritePicture24Btn; }, 500'000, true},
    };
    return actions;
}

// The two-chip board with both channels started and both LNB supplies on (18 V and 13 V).
struct PoweredBench : StartedBench {
    explicit PoweredBench(const std::filesystem::path& pictures) : StartedBench(TwoChipBoard(), pictures)
    {
        bench.c().RgLNB_2->SetItemIndex(2);
        bench.c().RgLNB_1->SetItemIndex(1);
    }
    bool suppliesOn() { return master().outputs().lnbOn && master().outputs().lnbBOn; }
};

// Without a signal each action lasts beyond the moment the signal comes below by more than a second, so that
// the bound there is the stop's doing (the module test lasts 1.5 s of board time here, 12 to 15 s on a real
// board, whose USB transfers take longer).
TEST(BenchSignal, EachActionLastsLongerThanTheBoundWithoutASignal)
{
    PictureFile pictures;
    for (const Action& a : Actions()) {
        if (a.loopDriven)
            continue; // a picture takes minutes of board time: 230,400 bytes, each its own I2C transaction
        SCOPED_TRACE(a.name);
        PoweredBench d(pictures.folder);
        SignalClock clock(d.bench.clock);
        const ClockSwap swap(clock);
        a.button(d.bench.c())->click();
        EXPECT_GT(clock.spentMicros(), a.signalAfterMicros + 1'200'000);
    }
}

TEST(BenchSignal, ASignalEndsTheActionAndTheQuitRunsWithinASecondOfBoardTime)
{
    ASSERT_TRUE(widgets::CatchEndSignals());
    PictureFile pictures;
    for (const Action& a : Actions()) {
        SCOPED_TRACE(a.name);
        PoweredBench d(pictures.folder);
        ASSERT_TRUE(d.suppliesOn());
        widgets::EndSignals watch;
        watch.QuitWith([&] { d.bench.form->BtnQuitClick(); });
        QCoreApplication::processEvents(); // the window's loop runs

        SignalClock clock(d.bench.clock);
        const ClockSwap swap(clock);
        clock.RaiseAfter(SIGTERM, a.signalAfterMicros);
        a.button(d.bench.c())->click();
        const int64_t clickEnd = clock.spentMicros();
        if (!a.loopDriven) {
            EXPECT_GE(clock.raisedAtMicros(), 0) << "the signal came during the click";
        }
        for (int turn = 0; turn < 100'000 && d.bench.terminations == 0; ++turn)
            QCoreApplication::processEvents();

        ASSERT_GE(clock.raisedAtMicros(), 0) << "the signal came";
        EXPECT_EQ(d.bench.terminations, 1) << "the Quit ran";
        EXPECT_EQ(watch.signalsSeen(), 1);
        ::testing::Test::RecordProperty(std::string("signal_to_end_us ") + a.name, std::to_string(clock.spentMicros() - clock.raisedAtMicros()));
        EXPECT_LE(clock.spentMicros() - clock.raisedAtMicros(), 1'000'000)
            << "board time from the signal to the end; the click ended " << clickEnd - clock.raisedAtMicros()
            << " us after the signal";
        EXPECT_FALSE(d.master().outputs().lnbOn) << "the first LNB supply off";
        EXPECT_FALSE(d.master().outputs().lnbBOn) << "the second LNB supply off";
        EXPECT_FALSE(d.bench.anyOpen());
        EXPECT_FALSE(d.bench.form->pictureWriter().busy());
    }
}

} // namespace
} // namespace ondrel::testing
