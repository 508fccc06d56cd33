// The configuration messages and the memories on the default simulated board with its own configuration
// beside the program: the listener set up at start-up on the loopback interface, a message sent through
// loopback multicast retunes the board's tuner, and the memories store and recall the window's set-up
// through the controls' handlers. Handler waits run in virtual time; the datagram and the apply timer
// are real, and every wait for them is bounded.
#include "app/areas.h"
#include "app/messages/memories.h"
#include "app/messages/station_messages.h"
#include "app/programme_list_area.h"
#include "app/programme_selection.h"
#include "app/stream_controls.h"
#include "frontend/front_end_init.h"
#include "frontend/refresh_controls.h"
#include "frontend/tuning_inputs.h"
#include "support/qt_environment.h"

#include "app/loopback_multicast.h"
#include "app/sim_board_window.h"
#include "hardware/clock.h"
#include "sim/tuner_register_model.h"
#include "widgets/check_box.h"
#include "widgets/grad_btn.h"
#include "widgets/image_led.h"
#include "widgets/mask_edit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace ondrel::testing {
namespace {

const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct MessagesOnTheBoard : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(QCoreApplication::applicationDirPath() + "/ondrelConfig.ini"))
            << "the board's configuration is placed beside this program by the build";
        ASSERT_TRUE(board.window) << board.error;
        ASSERT_TRUE(board.window->FormCreate());
    }
    app::MainWindow& Window() { return *board.window; }
    // The frequency the board's tuner is set to, kHz.
    double TunerKhz() { return board.library->board().bridge(0).frontEnd().tuners.tuner->frequencyKhz(0); }
    template <typename T>
    T* Find(const char* name)
    {
        T* control = Window().findChild<T*>(name);
        EXPECT_TRUE(control) << name;
        return control;
    }
    std::string Text(const char* name) { return Find<widgets::MaskEdit>(name)->Text().toStdString(); }

    VirtualClock clock;
    ScopedClock scoped{clock};
    SimBoardWindow board;
};

TEST_F(MessagesOnTheBoard, TheListenerStartsOnLoopbackAndAMessageRetunesTheTuner)
{
    const std::vector<std::string> log = Window().memoLines();
    auto logged = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
    if (Window().areas().streamControls->Outputs().LocalAddresses().empty()) {
        EXPECT_TRUE(logged("No Config_Messages IP Interface found!"));
    } else {
        // The board's configuration names 127.0.0.1 as the interface.
        EXPECT_TRUE(logged("Interface address used by UDP Client: 127.0.0.1"));
        EXPECT_TRUE(logged(" Config_Messages UDP RX Multicast set OK"));
        EXPECT_EQ(Find<QLabel>("MulticastGroupTxt")->text(), "231.0.0.1:5678");
    }
    app::StationMessages& messages = *Window().areas().messages;
    EXPECT_FALSE(messages.AutoMsgConfigChk->Checked()) << "External_Auto is not \"yes\"";
    EXPECT_NEAR(TunerKhz(), 1'255'000, 2'000) << "frequency preset 1";

    // The same listener on a group of this test's own, so that other programs listening on the board's
    // group hear nothing of it.
    receiver::ReceiverState& state = Window().state();
    state.ConfigSettings.set("Conf_AddrUDP", TestGroup());
    state.ConfigSettings.set("Conf_Port", std::to_string(TestPort()));
    messages.SetUDPClientmulticast({"192.0.2.10"});
    if (!messages.IdIPMCastClient1->Running()) {
        ASSERT_FALSE(InPrivateNetwork()) << "the private network carries loopback multicast";
        std::printf("loopback multicast is not possible here: the message part is skipped\n");
        return;
    }
    messages.AutoMsgConfigChk->SetChecked(true);
    ASSERT_TRUE(LoopbackSender().Send("[GlobalMsg],Freq=01280000,Offset=0,Doppler=no,SR=250,widescan=no,lowSR=no,"
                                    "DVBmode=Auto,Fplug=A,Volt=0,F22kHz=Off\r\n"));
    ASSERT_TRUE(PumpUntil([&] { return !state.ConfigMessagePending && messages.MemoStationLines().size() == 12; }))
        << "memo: " << ::testing::PrintToString(messages.MemoStationLines());
    EXPECT_EQ(messages.MemoStationLines().back(), "***  message applied  ***");
    EXPECT_EQ(Text("mskFrequency"), "01280000");
    EXPECT_EQ(Text("mskSymbolRate"), "00250");
    EXPECT_NEAR(TunerKhz(), 1'280'000, 2'000) << "the message retuned the board's tuner";
    EXPECT_EQ(Window().findChild<widgets::RadioGroup*>("Select2ModRg")->ItemIndex(), 0) << "blind";
}

TEST_F(MessagesOnTheBoard, MemoriesStoreAndRecallThroughTheControls)
{
    app::Memories& memories = *Window().areas().memories;
    receiver::ReceiverState& state = Window().state();
    auto* m2write = Find<widgets::TzGradBtn>("M2writeBtn");
    auto* m2setup = Find<widgets::TzGradBtn>("M2setupBtn");
    ASSERT_TRUE(m2write && m2setup);
    EXPECT_FALSE(m2setup->isEnabled()) << "nothing stored yet";
    // A wide scan (its box retunes) locked at 333,000 S/s with a +120 S/s offset, on a named programme.
    Find<QCheckBox>("WideSRScan")->setChecked(true);
    Find<QLabel>("ProgramRcvTxt")->setText("ON4ABC");
    Window().areas().refreshControls->LedTimingLock->SetTag(1);
    state.FoundSymbolRate = 333'000;
    state.SymbolRateOffset = 120;
    QTest::mouseClick(m2write, Qt::LeftButton);
    const app::SoloSetup stored = memories.Stored()[2];
    EXPECT_EQ(stored.SR, "00333");
    EXPECT_EQ(stored.widescan, "no");
    EXPECT_EQ(stored.NomStation, "ON4ABC");
    EXPECT_EQ(stored.Freq, "01255000");
    EXPECT_TRUE(m2setup->isEnabled());
    EXPECT_EQ(m2setup->toolTip(), "ON4ABC");

    // Elsewhere: another frequency, format, codec and mode.
    Find<widgets::MaskEdit>("mskFrequency")->SetText("01280000");
    Window().areas().tuningInputs->mskFrequencyChange();
    ASSERT_NEAR(TunerKhz(), 1'280'000, 2'000);
    Find<widgets::RadioGroup>("RgFormat")->SetItemIndex(0);
    Find<widgets::RadioGroup>("ChoixCodecVideo")->SetItemIndex(2);
    Find<widgets::RadioGroup>("DVBmodeRg")->SetItemIndex(1);
    state.ConfigSettings.set("AutoPID", "yes");

    QTest::mouseClick(m2setup, Qt::LeftButton);
    EXPECT_EQ(Text("mskFrequency"), "01255000");
    EXPECT_EQ(Text("mskSymbolRate"), "00333");
    EXPECT_NEAR(TunerKhz(), 1'255'000, 2'000) << "the recall retuned through the entry's handler";
    EXPECT_FALSE(Find<QCheckBox>("WideSRScan")->isChecked());
    EXPECT_EQ(Find<widgets::RadioGroup>("RgFormat")->ItemIndex(), 3);
    EXPECT_EQ(Find<widgets::RadioGroup>("ChoixCodecVideo")->ItemIndex(), 0);
    EXPECT_EQ(Find<widgets::RadioGroup>("DVBmodeRg")->ItemIndex(), 2);
    // (The retune that follows clears the programme name again; the first programme button keeps it.)
    EXPECT_EQ(state.ProgramTable[0][0], "ON4ABC");
    EXPECT_EQ(Window().areas().selection->ProgramButtons[0]->Caption(), "ON4ABC");
    EXPECT_EQ(state.ConfigSettings.get("AutoPID"), "yes") << "the recall leaves AutoPID as it was";
    EXPECT_EQ(Window().areas().programmeList->AutoPIDbtn->Tag(), 0) << "automatic programme selection stays off";

    // A right-click on "M3" of the write row disables recall M3; a left-click stores again.
    auto* m3write = Find<widgets::TzGradBtn>("M3writeBtn");
    auto* m3setup = Find<widgets::TzGradBtn>("M3setupBtn");
    Find<QLabel>("ProgramRcvTxt")->setText("ON4XYZ");
    QTest::mouseClick(m3write, Qt::LeftButton);
    ASSERT_TRUE(m3setup->isEnabled());
    QTest::mouseClick(m3write, Qt::RightButton);
    EXPECT_FALSE(m3setup->isEnabled());
    EXPECT_TRUE(m3setup->toolTip().isEmpty());
    EXPECT_EQ(memories.Stored()[3].NomStation, "ON4XYZ") << "the stored texts stay";
    QTest::mouseClick(m3write, Qt::LeftButton);
    EXPECT_TRUE(m3setup->isEnabled());
    EXPECT_TRUE(m2setup->isEnabled()) << "the other memories are left";
}

} // namespace
} // namespace ondrel::testing
