/*
 * Builds the preset buttons and the grid, and turns a click into writes to the tuning entries
 * through the hooks in view_. A preset click reads its settings under keys made from its number,
 * such as "Freq3Value"; a grid click reads no settings and takes its number from the caption of
 * the focused button. Either way the text is written first and the matching change hook runs after
 * it, so the hook finds the new text in place. Frequency clicks of both kinds also record the
 * active preset in the shared receiver state, before the value is parsed.
 */
#include "app/presets.h"

#include "app/preset_rules.h"
#include "widgets/grad_btn.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

namespace ondrel::app {

namespace {

widgets::TzGradBtn* makeButton(QWidget* parent, const QString& name, const QString& caption, int x, int y, int w, int h)
{
    auto* button = new widgets::TzGradBtn(parent);
    button->setObjectName(name);
    button->SetCaption(caption);
    button->SetColor(widgets::clSkyBlue);
    button->SetEndColor(widgets::clMoneyGreen);
    button->setGeometry(x, y, w, h);
    return button;
}

} // namespace

// The click handlers capture this, so the object must stay at its address and outlive any click on
// the buttons; a copy would leave them bound to the first object.
Presets::Presets(receiver::ReceiverState& state, QWidget* tunerPanel, QWidget* oscarPanel, PresetTuningView view)
    : state_(state), oscarPanel_(oscarPanel), view_(std::move(view))
{
    buildPresetButtons(tunerPanel);
    buildGrid();
}

void Presets::buildPresetButtons(QWidget* tunerPanel)
{
    // Two columns of four under the entries: frequencies on the left, symbol rates on the right.
    for (int i = 0; i < 8; ++i) {
        const int n = i + 1;
        // Within each block odd presets stand left and even ones right: n = 6 has i = 5, so x = 52
        // and y = 232 + 2 * 22 = 276.
        const int x = (i % 2) * 52;
        const int y = 232 + (i / 2) * 22;
        FreqBtn[i] = makeButton(tunerPanel, QStringLiteral("Freq%1Btn").arg(n), QString(), 4 + x, y, 50, 20);
        FreqBtn[i]->OnClick = [this, n](QWidget*) { btnConfigureFreqClick(n); };
        SRBtn[i] = makeButton(tunerPanel, QStringLiteral("SR%1Btn").arg(n), QString(), 112 + x, y, 50, 20);
        SRBtn[i]->OnClick = [this, n](QWidget*) { btnConfigureSRClick(n); };
    }
}

void Presets::buildGrid()
{
    constexpr int headHeight = 20, cellHeight = 18, top = 24;
    // A cell shows a five-digit frequency whole: the button's face keeps 5 pixels each side for its frame.
    const int cellWidth = std::max(44, oscarPanel_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    // The 11 rows are those of the longest column, F13 to F23: the height comes to 24 + 40 + 11 *
    // 19 + 8 = 281, and at the least cell width of 44 the panel is 10 * 46 + 6 = 466 wide. The
    // resize must come before the close button, which is placed from the panel's width.
    oscarPanel_->resize(OscarGridColumns * (cellWidth + 2) + 6, top + 2 * headHeight + 11 * (cellHeight + 1) + 8);
    OscarTitle = new QLabel(QStringLiteral("OSCAR-100"), oscarPanel_);
    OscarTitle->setObjectName("OscarTitle");
    OscarTitle->setGeometry(4, 2, 120, 18);
    CloseOscar100Btn = makeButton(oscarPanel_, QStringLiteral("CloseOscar100Btn"), QStringLiteral("X"),
                                  oscarPanel_->width() - 24, 2, 20, 18);
    CloseOscar100Btn->OnClick = [this](QWidget*) { CloseOscar100BtnClick(); };

    int x = 4;
    for (const GridColumn& column : OscarGrid()) {
        int y = top;
        for (const GridButton& head : column.heads) {
            if (!head.name)
                continue;
            auto* button = makeButton(oscarPanel_, QString::fromLatin1(head.name), QString::number(head.caption), x, y,
                                      cellWidth, headHeight);
            button->SetColor(widgets::clMedGray);
            button->SetEndColor(widgets::clSkyBlue);
            button->OnClick = [this](QWidget*) { btnConfigureSROscarClick(); };
            OscarSymbolRateButtons.push_back(button);
            y += headHeight;
        }
        // Back to a fixed start, 24 + 40 + 2 = 66, so that the frequency rows line up whether a
        // column has one head or two.
        y = top + 2 * headHeight + 2;
        for (int i = 0; i < column.frequencyCount; ++i) {
            const GridButton& f = column.frequencies[i];
            auto* button = makeButton(oscarPanel_, QString::fromLatin1(f.name), QString::number(f.caption), x, y,
                                      cellWidth, cellHeight);
            button->OnClick = [this](QWidget*) { btnConfigureFreqOscarClick(); };
            OscarFrequencyButtons.push_back(button);
            y += cellHeight + 1;
        }
        x += cellWidth + 2;
    }
}

std::string Presets::setting(const std::string& key) const
{
    // A missing key reads as empty text, which does not parse as a number and selects item 0 in
    // the radio groups.
    return state_.ConfigSettings.get(key).value_or(std::string());
}

void Presets::SetCaption(const std::string& name, const std::string& text)
{
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i + 1);
        if (name == "Freq" + n + "Btn")
            FreqBtn[i]->SetCaption(QString::fromStdString(text));
        else if (name == "SR" + n + "Btn")
            SRBtn[i]->SetCaption(QString::fromStdString(text));
    }
}

void Presets::btnConfigureFreqClick(int n)
{
    if (n < 1 || n > 8)
        return;
    const std::string prefix = "Freq" + std::to_string(n);
    state_.ActiveFreqPreset = static_cast<uint8_t>(n);

    // With the box checked the offset controls keep what they show. Otherwise they are written
    // ahead of frequencyChange, so that the preset's own offset is in place when the hook runs.
    if (!view_.keepItChecked()) {
        if (const std::optional<PresetOffset> offset = PresetOffsetFromSetting(setting(prefix + "Offset"))) {
            view_.setOffsetSign(offset->sign);
            view_.setLnbOffsetText(offset->text);
        }
    }

    const std::optional<int32_t> frequency = ParsePresetInteger(setting(prefix + "Value"));
    if (!frequency)
        return; // the offset stays applied; nothing is tuned
    view_.setFrequencyText(ZeroPadded(*frequency, 8));
    view_.frequencyChange();

    view_.setDoppler(setting(prefix + "Doppler") == "yes");
    view_.setFplugItem(FplugItemFromSetting(setting(prefix + "Fplug")));
    if (view_.lnbEnabled())
        view_.setLnbItem(LnbVoltageItemFromSetting(setting(prefix + "LNBvoltage")));
    view_.setTone22kItem(Tone22kItemFromSetting(setting(prefix + "_22kHz")));
    view_.readBackBandwidth();
}

void Presets::btnConfigureSRClick(int n)
{
    if (n < 1 || n > 8)
        return;
    if (const std::optional<std::string> text = SymbolRatePresetText(n, setting("SR" + std::to_string(n) + "Value")))
        view_.setSymbolRateText(*text);
    view_.symbolRateChange(); // also when the setting did not parse: the entry applies what it shows
}

// The grid's click handlers rely on the pressed button having the focus; when no button in the
// list has it, they return without changing an entry. hasFocus() also follows a focus proxy, which
// the plain comparison does not.
widgets::TzGradBtn* Presets::focused(const std::vector<widgets::TzGradBtn*>& buttons)
{
    QWidget* focus = QApplication::focusWidget();
    for (widgets::TzGradBtn* button : buttons)
        if (button == focus || button->hasFocus())
            return button;
    return nullptr;
}

void Presets::btnConfigureFreqOscarClick()
{
    // A grid frequency counts as preset 1, and this is recorded even when no focused button is
    // found below. Offset, Doppler and the radio groups are left as they are.
    state_.ActiveFreqPreset = 1;
    widgets::TzGradBtn* pressed = focused(OscarFrequencyButtons);
    if (!pressed)
        return;
    const std::optional<std::string> text = GridFrequencyText(pressed->Caption().toStdString());
    if (!text)
        return;
    view_.setFrequencyText(*text);
    view_.frequencyChange();
    view_.readBackBandwidth();
}

void Presets::btnConfigureSROscarClick()
{
    widgets::TzGradBtn* pressed = focused(OscarSymbolRateButtons);
    if (!pressed)
        return;
    // "333" gives "00333". Unlike btnConfigureSRClick, a caption that does not parse ends the
    // handler without running the change hook.
    const std::optional<std::string> text = GridSymbolRateText(pressed->Caption().toStdString());
    if (!text)
        return;
    view_.setSymbolRateText(*text);
    view_.symbolRateChange();
}

void Presets::CloseOscar100BtnClick() { oscarPanel_->hide(); }

} // namespace ondrel::app
