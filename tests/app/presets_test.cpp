// The frequency and symbol-rate presets and the OSCAR-100 grid: what they write into the tuning entries, in
// which order, and what they leave alone.
#include "app/preset_rules.h"
#include "app/presets.h"
#include "frontend/frequency_plan.h"

#include "support/qt_environment.h"
#include "widgets/grad_btn.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

using namespace ondrel::app;

// The initialiser is what matters, not the pointer: it registers the environment before the first
// test starts. GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

TEST(PresetRules, OffsetSettings)
{
    struct Case {
        const char* setting;
        const char* sign; // nullptr: the controls keep what they show
        const char* text;
    };
    // The sign is split from the magnitude, which is padded to eight digits but not cut there:
    // -2147483648 gives "-" and ten digits. Zero takes the minus. The accepted numbers are those
    // of a signed 32-bit integer, so 2147483648 is refused while its negative passes. An empty
    // text, a leading space or plus, and trailing letters are refused too.
    const Case cases[] = {
        {"00000000", "-", "00000000"}, {"0", "-", "00000000"},       {"-9750000", "-", "09750000"},
        {"10", "+", "00000010"},       {"9750000", "+", "09750000"}, {"-2147483648", "-", "2147483648"},
        {"", nullptr, nullptr},        {"abc", nullptr, nullptr},    {" 10", nullptr, nullptr},
        {"+10", nullptr, nullptr},     {"10k", nullptr, nullptr},    {"2147483648", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto offset = PresetOffsetFromSetting(c.setting);
        if (!c.sign) {
            EXPECT_FALSE(offset) << c.setting;
            continue;
        }
        ASSERT_TRUE(offset) << c.setting;
        EXPECT_EQ(offset->sign, c.sign) << c.setting;
        EXPECT_EQ(offset->text, c.text) << c.setting;
    }
}

// The sample configuration's example: QO-100's beacon at 10,491,500 kHz through a 9,750 MHz LNB is tuned at
// 741,500 kHz with the LNB's oscillator given as a negative offset; a positive one asks for their sum, which
// no front end tunes.
TEST(PresetRules, DownConvertingLnbTakesANegativeOffset)
{
    struct Case {
        const char* setting;
        uint32_t requestedKhz;
        bool inRange;
    };
    const Case cases[] = {{"-9750000", 741'500, true}, {"9750000", 20'241'500, false}};
    for (const Case& c : cases) {
        const auto offset = PresetOffsetFromSetting(c.setting);
        ASSERT_TRUE(offset) << c.setting;
        frontend::FrequencyRequest r;
        r.frequencyKhz = 10'491'500;
        // std::stoul reads base ten by default, so the leading zero of "09750000" does not make it
        // octal.
        r.lnbOffsetKhz = static_cast<uint32_t>(std::stoul(offset->text));
        r.offsetSubtracted = offset->sign == "-";
        r.symbolRateKs = 1500;
        r.nimKind = 5;
        // The limits are in kHz, like the request: 741,500 lies between them and 20,241,500 above
        // both. An out-of-range plan still reports the frequency that was asked for, so both
        // results can be checked.
        r.tuningRangeMin = 650'000;
        r.tuningRangeMax = 2'150'000;
        const frontend::FrequencyPlan plan = frontend::PlanFrequency(r);
        EXPECT_EQ(plan.requestedKhz, c.requestedKhz) << c.setting;
        EXPECT_EQ(plan.inRange, c.inRange) << c.setting;
    }
}

TEST(PresetRules, SymbolRateTextsKeepSixteenBitsOnPresetsOneAndSix)
{
    struct Case {
        int preset;
        const char* setting;
        const char* text;
    };
    // Presets 1 and 6 keep the value modulo 65536: 70000 - 65536 = 4464, 65536 becomes 0 and -1
    // becomes 65535. The other presets tried here keep the full number. Padding goes to five
    // digits and does not count the minus sign, hence "-00001".
    const Case cases[] = {
        {1, "70000", "04464"}, {6, "70000", "04464"}, {2, "70000", "70000"}, {8, "70000", "70000"},
        {3, "250", "00250"},   {1, "65535", "65535"}, {1, "65536", "00000"}, {5, "1500", "01500"},
        {1, "-1", "65535"},    {4, "-1", "-00001"},   {7, "x", nullptr},     {6, "", nullptr},
    };
    for (const Case& c : cases) {
        const auto text = SymbolRatePresetText(c.preset, c.setting);
        if (!c.text) {
            EXPECT_FALSE(text) << c.preset << " " << c.setting;
            continue;
        }
        ASSERT_TRUE(text) << c.preset << " " << c.setting;
        EXPECT_EQ(*text, c.text) << c.preset << " " << c.setting;
    }
}

TEST(PresetRules, RadioItemsAreCaseSensitive)
{
    // The match is on the whole text, and what matches no item falls back to item 0, so "b", "18V"
    // and "ON" select the first item instead of being refused.
    EXPECT_EQ(FplugItemFromSetting("B"), 1);
    EXPECT_EQ(FplugItemFromSetting("b"), 0);
    EXPECT_EQ(FplugItemFromSetting("A"), 0);
    EXPECT_EQ(LnbVoltageItemFromSetting("18"), 2);
    EXPECT_EQ(LnbVoltageItemFromSetting("13"), 1);
    EXPECT_EQ(LnbVoltageItemFromSetting("0"), 0);
    EXPECT_EQ(LnbVoltageItemFromSetting("18V"), 0);
    EXPECT_EQ(Tone22kItemFromSetting("TS"), 2);
    EXPECT_EQ(Tone22kItemFromSetting("On"), 1);
    EXPECT_EQ(Tone22kItemFromSetting("ON"), 0);
    EXPECT_EQ(Tone22kItemFromSetting("Off"), 0);
}

TEST(PresetRules, GridHoldsEveryButtonOnce)
{
    // A set drops repeated names while the counters do not, so a name used twice shows as a set
    // smaller than its count.
    std::set<std::string> frequencies, symbolRates;
    int frequencyCount = 0, symbolRateCount = 0;
    for (const GridColumn& column : OscarGrid()) {
        // A head may have a null name, meaning a place without a button; it must be skipped, as a
        // std::string cannot be made from a null pointer.
        for (const GridButton& head : column.heads)
            if (head.name) {
                symbolRates.insert(head.name);
                ++symbolRateCount;
            }
        for (int i = 0; i < column.frequencyCount; ++i) {
            frequencies.insert(column.frequencies[i].name);
            ++frequencyCount;
        }
    }
    EXPECT_EQ(frequencyCount, OscarFrequencyButtons);
    EXPECT_EQ(frequencies.size(), 75u);
    for (int n = 1; n <= 75; ++n)
        EXPECT_EQ(frequencies.count("F" + std::to_string(n)), 1u) << n;
    EXPECT_EQ(symbolRateCount, OscarSymbolRateButtons);
    EXPECT_EQ(symbolRates.size(), 11u);
    EXPECT_EQ(symbolRates.count("SR10"), 0u);
    // A grid caption leaves out the leading digits: 97750 stands for 10,400,000 + 97,750 =
    // 10,497,750 kHz. Symbol rates from the grid wrap at 65536 as on presets 1 and 6.
    EXPECT_EQ(*GridFrequencyText("97750"), "10497750");
    EXPECT_EQ(*GridSymbolRateText("70000"), "04464");
    EXPECT_FALSE(GridFrequencyText("97 750"));
}

// The tuning controls as a recorder of what the presets do, in order.
struct RecordingTuning {
    // Both flags are read when the presets ask, not when the view is built, so a test can change
    // them between two clicks.
    bool keepIt = false;
    bool lnbEnabled = true;
    std::vector<std::string> effects;

    PresetTuningView view()
    {
        PresetTuningView v;
        v.keepItChecked = [this] { return keepIt; };
        v.setOffsetSign = [this](const std::string& s) { effects.push_back("sign " + s); };
        v.setLnbOffsetText = [this](const std::string& s) { effects.push_back("offset " + s); };
        v.setFrequencyText = [this](const std::string& s) { effects.push_back("frequency " + s); };
        v.frequencyChange = [this] { effects.push_back("tune"); };
        v.setDoppler = [this](bool on) { effects.push_back(on ? "doppler on" : "doppler off"); };
        v.setFplugItem = [this](int i) { effects.push_back("fplug " + std::to_string(i)); };
        v.lnbEnabled = [this] { return lnbEnabled; };
        // Recorded without a look at lnbEnabled, so a missing "lnb" entry means the presets did
        // not make the call.
        v.setLnbItem = [this](int i) { effects.push_back("lnb " + std::to_string(i)); };
        v.setTone22kItem = [this](int i) { effects.push_back("tone " + std::to_string(i)); };
        v.readBackBandwidth = [this] { effects.push_back("bandwidth"); };
        v.setSymbolRateText = [this](const std::string& s) { effects.push_back("sr " + s); };
        v.symbolRateChange = [this] { effects.push_back("sr change"); };
        return v;
    }
};

class PresetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state = std::make_unique<receiver::ReceiverState>();
        host = std::make_unique<QWidget>();
        oscar = new QWidget(host.get());
        presets = std::make_unique<Presets>(*state, host.get(), oscar, tuning.view());
    }
    void set(const std::string& key, const std::string& value) { state->ConfigSettings.set(key, value); }

    RecordingTuning tuning;
    std::unique_ptr<receiver::ReceiverState> state;
    std::unique_ptr<QWidget> host;
    QWidget* oscar = nullptr;
    // Declared last and so destroyed first, while the recorder, the state and the widgets it was
    // given still exist.
    std::unique_ptr<Presets> presets;
};

TEST_F(PresetsTest, FrequencyPresetTunesBeforeInputSupplyAndTone)
{
    set("Freq3Value", "10491500");
    set("Freq3Offset", "9750000");
    set("Freq3Doppler", "yes");
    set("Freq3Fplug", "B");
    set("Freq3LNBvoltage", "18");
    set("Freq3_22kHz", "TS");
    presets->btnConfigureFreqClick(3);
    EXPECT_EQ(state->ActiveFreqPreset, 3);
    const std::vector<std::string> expected = {"sign +",      "offset 09750000", "frequency 10491500", "tune",
                                               "doppler on",  "fplug 1",         "lnb 2",              "tone 2",
                                               "bandwidth"};
    EXPECT_EQ(tuning.effects, expected);
}

TEST_F(PresetsTest, KeepItLeavesTheOffsetAndAnUnparsedFrequencyEndsThePreset)
{
    set("Freq2Value", "1255000");
    set("Freq2Offset", "-10");
    set("Freq2Doppler", "Yes");
    set("Freq2LNBvoltage", "13");
    set("Freq2_22kHz", "On");
    tuning.keepIt = true;
    tuning.lnbEnabled = false; // an edition without an LNB supply
    presets->btnConfigureFreqClick(2);
    // keepIt drops the sign and offset entries, and the disabled supply drops the "lnb" entry
    // although 13 is configured. Doppler goes off because "Yes" is not "yes", and the unset Fplug
    // gives item 0. The frequency is padded to eight digits.
    std::vector<std::string> expected = {"frequency 01255000", "tune", "doppler off", "fplug 0", "tone 1",
                                         "bandwidth"};
    EXPECT_EQ(tuning.effects, expected);

    tuning.effects.clear();
    tuning.keepIt = false;
    set("Freq2Value", "12.5 MHz");
    presets->btnConfigureFreqClick(2);
    // Sign and offset are written before the frequency is parsed, so they have changed by the time
    // "12.5 MHz" ends the preset; no tuning follows.
    expected = {"sign -", "offset 00000010"};
    EXPECT_EQ(tuning.effects, expected);
    EXPECT_EQ(state->ActiveFreqPreset, 2);
}

TEST_F(PresetsTest, SymbolRatePresetAppliesTheEntryEvenWhenItsSettingDoesNotParse)
{
    set("SR1Value", "70000");
    set("SR2Value", "70000");
    set("SR3Value", "fast");
    state->ActiveFreqPreset = 5;
    presets->btnConfigureSRClick(1);
    presets->btnConfigureSRClick(2);
    presets->btnConfigureSRClick(3);
    // The third click gives "sr change" with no text before it: "fast" leaves the entry as it was,
    // and the change handler runs on what it holds.
    const std::vector<std::string> expected = {"sr 04464", "sr change", "sr 70000", "sr change", "sr change"};
    EXPECT_EQ(tuning.effects, expected);
    EXPECT_EQ(state->ActiveFreqPreset, 5);
}

TEST_F(PresetsTest, GridButtonsActByTheFocusedButton)
{
    // Keyboard focus needs a visible widget in the active window; without this set-up setFocus
    // below would not make a grid button the application's focused one.
    host->show();
    host->activateWindow();
    QApplication::setActiveWindow(host.get());
    oscar->show();

    // No grid button focused: the frequency handler still records preset 1, nothing else happens.
    presets->btnConfigureFreqOscarClick();
    presets->btnConfigureSROscarClick();
    EXPECT_TRUE(tuning.effects.empty());
    EXPECT_EQ(state->ActiveFreqPreset, 1);

    widgets::TzGradBtn* f20 = oscar->findChild<widgets::TzGradBtn*>("F20");
    ASSERT_NE(f20, nullptr);
    EXPECT_EQ(f20->Caption(), "97750");
    f20->setFocus();
    // Set away from 1 so that the check below proves a new write and not the one left by the first
    // click.
    state->ActiveFreqPreset = 4;
    presets->btnConfigureFreqOscarClick();
    // The grid changes the frequency alone: no sign, offset, Doppler, input, supply or tone entry
    // appears, so those controls stay as they were.
    std::vector<std::string> expected = {"frequency 10497750", "tune", "bandwidth"};
    EXPECT_EQ(tuning.effects, expected);
    EXPECT_EQ(state->ActiveFreqPreset, 1);

    tuning.effects.clear();
    widgets::TzGradBtn* sr11 = oscar->findChild<widgets::TzGradBtn*>("SR11");
    ASSERT_NE(sr11, nullptr);
    sr11->setFocus();
    presets->btnConfigureSROscarClick();
    expected = {"sr 00033", "sr change"};
    EXPECT_EQ(tuning.effects, expected);

    // A frequency handler with a symbol-rate button focused does nothing but record preset 1.
    tuning.effects.clear();
    presets->btnConfigureFreqOscarClick();
    EXPECT_TRUE(tuning.effects.empty());

    presets->CloseOscar100BtnClick();
    EXPECT_FALSE(oscar->isVisible());
}

} // namespace
} // namespace ondrel::testing
