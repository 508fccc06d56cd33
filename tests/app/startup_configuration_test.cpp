// The apply step of start-up: a configuration file whose values all differ from the defaults, read by the
// window's start-up on the default simulated board, ends in the window's controls; the language setting
// chooses the language of the window's own texts.
#include "app/areas.h"
#include "support/qt_environment.h"

#include "app/main_window.h"
#include "app/programme_list_area.h"
#include "app/programme_selection.h"
#include "frontend/refresh_controls.h"
#include "frontend/refresh_tick.h"
#include "stream/analysis/section_writer.h"
#include "stream/analysis/ts_analysis.h"
#include "widgets/video_panel_widget.h"
#include "hardware/bridge_devices.h"
#include "hardware/clock.h"
#include "sim/sim_library.h"
#include "widgets/check_box.h"
#include "widgets/custom_on_off.h"
#include "widgets/drawn_control.h"
#include "widgets/image_switch.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace ondrel::testing {
namespace {

// Initialised before main, so the environment is registered before the first test runs; GoogleTest
// owns it and deletes it.
const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// A configuration file of its own in the program's directory, named on the command line.
struct ConfigFile {
    explicit ConfigFile(const std::string& text)
    {
        // The name depends only on the process id, so two ConfigFile objects alive at once would
        // write and remove the same file. Each must be gone before the next is made.
        name = "ondrelConfig_apply_" + std::to_string(::getpid()) + ".ini";
        path = std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / name;
        std::ofstream(path) << text;
    }
    ~ConfigFile() { std::filesystem::remove(path); }
    std::string name;
    std::filesystem::path path;
};

// These values are paired with the expectations of the first test, and the number in the file is
// not always the control's index: Video_mode = 5 ends as item 0 of RgAffichage, while
// TsErrorBit_switch = 1 ends as item 1 of RgTSerrorBit. A change here needs the matching change
// there.
const char* const Configuration = R"([TSbuffer]
Totalbuffers = 20
[WebMonitoring]
Station_ID = 7
Locator = JN18EU
Ville = Lyon
[SRPresetButtons]
SR3Text = SR1500
[FreqPresetButtons]
Freq2Text = 10491 MHz
[ScanAndLock]
pllcorrection = 1
SRscanmode = wide
SRsearchMode = 0
[modulation]
DVBmode = DVBS2
[WorkingMode]
External_Auto = yes
[buttons]
TS = 1
TsErrorBit_switch = 1
Expert_switch = 1
Video_mode = 5
)";

TEST(StartUpApply, EverySettingOfTheFileEndsInItsControl)
{
    // The locals are destroyed in reverse order, so the window goes first, then the message list,
    // the configuration file, the devices and the board, and the clock last. Keep this order when
    // adding one.
    VirtualClock clock;
    ScopedClock scoped{clock};
    std::string error;
    auto library = sim::SimLibrary::create(sim::defaultScenario(), error);
    ASSERT_TRUE(library) << error;
    hw::BridgeDevices devices(*library, [](const std::string&) {}, [](const std::string&) {});
    // The file must be written before FormCreate reads it.
    ConfigFile config(Configuration);
    std::vector<std::string> messages;
    app::MainWindow window(devices, {config.name}, [&](const std::string& m) { messages.push_back(m); });
    ASSERT_TRUE(window.FormCreate());
    // Every value in the file is acceptable, so start-up must not raise a single message.
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);

    // The unnamed pointer parameter only tells the compiler which widget type to look for; callers
    // pass a typed null. A missing control is reported here by name and returned as null, so the
    // remaining settings are still checked.
    const auto control = [&window]<typename T>(const char* name, T*) {
        T* found = window.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
    // The text "<missing>" stands in for an absent label: the comparison then fails with something
    // readable instead of reading through a null pointer.
    const auto label = [&](const char* name) {
        const QLabel* l = control(name, static_cast<QLabel*>(nullptr));
        return l ? l->text().toStdString() : std::string("<missing>");
    };
    const auto caption = [&](const char* name) {
        const widgets::DrawnControl* c = control(name, static_cast<widgets::DrawnControl*>(nullptr));
        return c ? c->Caption().toStdString() : std::string("<missing>");
    };
    const auto checked = [&](const char* name) {
        const QCheckBox* c = control(name, static_cast<QCheckBox*>(nullptr));
        return c && c->isChecked();
    };
    // The value -100 equals none of the expected indexes, so an absent group cannot pass for a
    // chosen item.
    const auto item = [&](const char* name) {
        const widgets::RadioGroup* g = control(name, static_cast<widgets::RadioGroup*>(nullptr));
        return g ? g->ItemIndex() : -100;
    };

    EXPECT_EQ(window.state().Totalbuffers, 20);
    // 20 buffers of 1316 bytes make 26320, and 1316 is seven transport stream packets of 188
    // bytes.
    EXPECT_EQ(label("NbBufferTxt"), "26320 bytes");
    EXPECT_EQ(label("Station_IDTxt"), "7");
    EXPECT_EQ(label("LocatorTxt"), "JN18EU");
    EXPECT_EQ(label("VilleTxt"), "Lyon");
    EXPECT_EQ(caption("SR3Btn"), "SR1500");
    EXPECT_EQ(caption("Freq2Btn"), "10491 MHz");
    EXPECT_TRUE(checked("autoPllCorrQPSK"));
    EXPECT_TRUE(checked("WideSRScan"));
    EXPECT_EQ(item("RgSRfix"), 0) << "fixed";
    EXPECT_EQ(item("DVBmodeRg"), 1) << "DVB-S2";
    EXPECT_EQ(item("RgTSerrorBit"), 1) << "OFF";
    EXPECT_EQ(item("RgAffichage"), 0) << "adapt";
    const auto* autoMessages = control("AutoMsgConfigChk", static_cast<widgets::TzcCheckBox*>(nullptr));
    // The null test comes first because `control` may have returned null; the expectation then
    // fails without touching the widget. The two checks below do the same.
    EXPECT_TRUE(autoMessages && autoMessages->Checked());
    const auto* crossing = control("TScroiseBtn", static_cast<widgets::TzcCustomOnOff*>(nullptr));
    EXPECT_TRUE(crossing && crossing->SwitchOn());
    const auto* expert = control("ExpertOnOff", static_cast<widgets::ImageSwitch*>(nullptr));
    EXPECT_TRUE(expert && expert->Tag() == 1);
}

TEST(StartUpApply, ValuesNotTakenAsTheyStandAreSaidOnceInTheLog)
{
    VirtualClock clock;
    ScopedClock scoped{clock};
    std::string error;
    auto library = sim::SimLibrary::create(sim::defaultScenario(), error);
    ASSERT_TRUE(library) << error;
    hw::BridgeDevices devices(*library, [](const std::string&) {}, [](const std::string&) {});
    // Each value fails in its own way: "abc" is no number, "Yes" differs from "yes" only in its
    // capital, and 9 lies outside 1 to 5. The first must leave two different log lines, one for
    // the value and one for the buffer count.
    ConfigFile config("[TSbuffer]\nTotalbuffers=abc\n[Position]\nDualScreen=Yes\n[buttons]\nVideo_mode=9\n");
    app::MainWindow window(devices, {config.name}, [](const std::string&) {});
    ASSERT_TRUE(window.FormCreate());

    const std::vector<std::string> lines = window.memoLines();
    // Whole lines are compared, so a count of 1 rules out a missing line, a reworded one and a
    // repeated one alike.
    const auto count = [&lines](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
    EXPECT_EQ(count("[TSbuffer] Totalbuffers=abc: not a whole number; 6 is used instead"), 1);
    EXPECT_EQ(count("bad buffer number"), 1);
    EXPECT_EQ(count("[Position] DualScreen=Yes: not \"yes\" or \"no\"; \"no\" is used instead"), 1);
    EXPECT_EQ(count("[buttons] Video_mode=9: not 1 to 5; the setting is ignored"), 1);
    // The values in use must agree with what the log claims: 6 buffers and no second screen.
    EXPECT_EQ(window.state().Totalbuffers, 6);
    EXPECT_FALSE(window.state().DualScreen);
}

// The window on the default board, its configuration file named on the command line (none: the default
// file beside the program, which has no [Language] section).
struct LanguageWindow {
    explicit LanguageWindow(const std::optional<std::string>& configuration)
    {
        std::string error;
        library = sim::SimLibrary::create(sim::defaultScenario(), error);
        EXPECT_TRUE(library) << error;
        devices = std::make_unique<hw::BridgeDevices>(*library, [](const std::string&) {}, [](const std::string&) {});
        std::vector<std::string> parameters;
        if (configuration) {
            // Held by the object rather than by this block, so the file is still there when
            // FormCreate is called after the constructor has ended.
            config = std::make_unique<ConfigFile>(*configuration);
            parameters.push_back(config->name);
        }
        window = std::make_unique<app::MainWindow>(*devices, parameters, [](const std::string&) {});
    }

    // The programme list finished on a stream of one programme, as the analysis timer finds it.
    std::string CountLine()
    {
        app::ProgrammeListArea& list = *window->areas().programmeList;
        // The two tags and TsPresent are set by hand, in place of a real reception, and must be
        // set before AnalyseDVBTimer is called below.
        list.LedGetTSthreadON->SetTag(1);
        window->areas().refreshControls->LedViterbiOuLDPC->SetTag(1);
        window->state().TsPresent = true;
        window->state().AnalysisBlockLimit = 2; // the tables of both blocks make the whole list
        using namespace stream::test;
        // The two tables have to agree: the PAT places programme 10 on PID 0x1200, and the PMT is
        // sent on that PID for the same programme. It lists stream type 0x02, MPEG-2 video, on PID
        // 0x401 and type 0x03, MPEG-1 audio, on 0x402. One programme in the PAT gives the count of
        // 1 that the test expects.
        std::vector<Packet> packets = Packetise(0, Pat({{10, 0x1200}}));
        for (const Packet& p : Packetise(0x1200, Pmt(10, 0x401, {{0x02, 0x401}, {0x03, 0x402}})))
            packets.push_back(p);
        // A transport stream null packet: sync byte 0x47, then PID 0x1FFF from the low five bits
        // of 0x1F and the 0xFF after it, then 0x10 for payload only. That PID is reserved for
        // stuffing, so the padding adds no programme.
        Packet null{};
        null.fill(0xFF);
        null[0] = 0x47;
        null[1] = 0x1F;
        null[2] = 0xFF;
        null[3] = 0x10;
        // The tables alone are too short; 14 packets of 188 bytes give 2632 bytes, enough for the
        // two blocks that AnalysisBlockLimit asks for.
        while (packets.size() < 14)
            packets.push_back(null);
        std::vector<uint8_t> bytes;
        for (const Packet& p : packets)
            bytes.insert(bytes.end(), p.begin(), p.end());
        // The condition admits whole blocks only, so the copy never reads past the end of `bytes`,
        // and a shorter remainder would be left out.
        for (size_t at = 0; at + stream::TsAnalysisBuffer::BlockSize <= bytes.size(); at += stream::TsAnalysisBuffer::BlockSize)
            window->areas().analysis->Buffer.AppendBlock(bytes.data() + at, 9360);
        // Called directly, so the result does not depend on a timer firing.
        list.AnalyseDVBTimer();
        const std::vector<std::string> lines = list.Memo2Lines();
        // Calling front() on an empty vector is undefined, so an empty list yields a text that
        // matches neither language.
        return lines.empty() ? std::string("<no line>") : lines.front();
    }

    // The clock comes first so that it outlasts the board and the window, and `config` stands
    // before `window` so that the file is removed only after the window is gone.
    VirtualClock clock;
    ScopedClock scoped{clock};
    std::unique_ptr<sim::SimLibrary> library;
    std::unique_ptr<hw::BridgeDevices> devices;
    std::unique_ptr<ConfigFile> config;
    std::unique_ptr<app::MainWindow> window;
};

TEST(StartUpApply, TheLanguageSettingChoosesTheLanguageOfTheWindowsOwnTexts)
{
    struct Case {
        const char* name;
        std::optional<std::string> configuration;
        bool french;
    };
    // The literals are split after \xE7 and \xA7 because a hex escape takes in every hex digit
    // that follows, and the "a" of "ais" is one. The same letter is the single byte E7 in
    // Windows-1252 and the pair C3 A7 in UTF-8. A missing section means French, but a named
    // language that is not French, such as "Deutsch", gives English.
    const Case cases[] = {
        {"no [Language] section: French", std::nullopt, true},
        {"the French name in Windows-1252", "[Language]\nLangue=Fran\xE7" "ais\n", true},
        {"the French name in UTF-8", "[Language]\nLangue = Fran\xC3\xA7" "ais\n", true},
        {"English", "[Language]\nLangue=English\n", false},
        {"another language", "[Language]\nLangue=Deutsch\n", false},
    };
    for (const Case& c : cases) {
        // Adds the case's name to any failure in this pass, including those reported from inside
        // the LanguageWindow constructor.
        SCOPED_TRACE(c.name);
        LanguageWindow w(c.configuration);
        // FormCreate runs only if the window exists, and the checks below need both.
        ASSERT_TRUE(w.window && w.window->FormCreate());
        app::MainWindow& window = *w.window;

        // The automatic programme list waits for a stream: the video panel says there is none.
        EXPECT_EQ(window.areas().selection->pnlVideo->Caption().toStdString(),
                  c.french ? "Pas de vid\xC3\xA9o ou mauvais PID/codec" : "No Video or bad codec/PID");
        // The default DVB mode (DVB-S) searches in vain for the board's DVB-S2 carrier.
        window.areas().refreshTick->AfficheMesures();
        // The label is read after AfficheMesures, which is called by hand to bring the
        // measurements up to date.
        EXPECT_EQ(window.findChild<QLabel*>("DemodStateTxt")->text().toStdString(),
                  c.french ? "recherche" : "searching");
        // Kept after the two checks above because CountLine changes the window's state: it marks a
        // stream as present, while the "no video" text depends on there being none.
        EXPECT_EQ(w.CountLine(), c.french ? "nombre de programmes trouv\xC3\xA9s: 1" : "number of programs found: 1");

        // The captions are English either way.
        const auto* info = window.findChild<widgets::TzcCheckBox*>("CheckInfo");
        // Stops the test here on a missing control, since the next line reads through the pointer.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Caption().toStdString(), "Info");
        const auto* zoom = window.findChild<widgets::RadioGroup*>("RgAffichage");
        ASSERT_NE(zoom, nullptr);
        EXPECT_EQ(zoom->Caption().toStdString(), "Zoom");
    }
}

} // namespace
} // namespace ondrel::testing
