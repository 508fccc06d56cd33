// The apply step of start-up: a configuration file whose values all differ from the defaults, read by the
// window's start-up on the default simulated board, ends in the window's controls.
#include "support/qt_environment.h"

#include "app/main_window.h"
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

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace ondrel::testing {
namespace {

const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// A configuration file of its own in the program's directory, named on the command line.
struct ConfigFile {
    explicit ConfigFile(const std::string& text)
    {
        name = "ondrelConfig_apply_" + std::to_string(::getpid()) + ".ini";
        path = std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / name;
        std::ofstream(path) << text;
    }
    ~ConfigFile() { std::filesystem::remove(path); }
    std::string name;
    std::filesystem::path path;
};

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
    VirtualClock clock;
    ScopedClock scoped{clock};
    std::string error;
    auto library = sim::SimLibrary::create(sim::defaultScenario(), error);
    ASSERT_TRUE(library) << error;
    hw::BridgeDevices devices(*library, [](const std::string&) {}, [](const std::string&) {});
    ConfigFile config(Configuration);
    std::vector<std::string> messages;
    app::MainWindow window(devices, {config.name}, [&](const std::string& m) { messages.push_back(m); });
    ASSERT_TRUE(window.FormCreate());
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);

    const auto control = [&window]<typename T>(const char* name, T*) {
        T* found = window.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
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
    const auto item = [&](const char* name) {
        const widgets::RadioGroup* g = control(name, static_cast<widgets::RadioGroup*>(nullptr));
        return g ? g->ItemIndex() : -100;
    };

    EXPECT_EQ(window.state().Totalbuffers, 20);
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
    EXPECT_TRUE(autoMessages && autoMessages->Checked());
    const auto* crossing = control("TScroiseBtn", static_cast<widgets::TzcCustomOnOff*>(nullptr));
    EXPECT_TRUE(crossing && crossing->SwitchOn());
    const auto* expert = control("ExpertOnOff", static_cast<widgets::ImageSwitch*>(nullptr));
    EXPECT_TRUE(expert && expert->Tag() == 1);
}

} // namespace
} // namespace ondrel::testing
