// The front end's wiring: the demodulator's layer, the front end's detection, the front-panel displays and
// the tuner handling.
#include "app/main_window.h"

#include "frontend/expert_controls.h"
#include "frontend/front_end_init.h"
#include "frontend/front_panel_displays.h"
#include "frontend/refresh_controls.h"
#include "frontend/tuner_controls.h"
#include "frontend/tuner_handling.h"
#include "hardware/demod.h"
#include "hardware/i2c_master.h"
#include "hardware/tuners/tuner_probe.h"
#include "widgets/radio_group.h"
#include <QLabel>
#include <QSlider>

namespace ondrel::app {

void MainWindow::WireFrontEnd()
{
    demod_ = std::make_unique<hw::Demod>(i2cMaster_->i2c, i2cMaster_->gpio);
    frontend::FrontEndView view;
    view.memo = [this](const std::string& line) { Memo1Add(line); };
    view.setBandWidthMaximum = [this](int maximum) { TBarBandWidth->setMaximum(maximum); };
    view.clearLockLeds = [this] {
        for (widgets::ImageLed* led : refreshControls_->lockLeds())
            led->SetTag(0);
    };
    view.tsErrorBitItem = [this] { return expertControls_->RgTSerrorBit->ItemIndex(); };
    frontEnd_ = std::make_unique<frontend::FrontEndInit>(*demod_, state_, std::move(view), [this](uint8_t kind, uint8_t address) {
        return hw::ProbeTuner(hw::TunerBus{i2cMaster_->i2c, demod_->DemodI2cAddress}, kind, address);
    });
    displays_ = std::make_unique<frontend::FrontPanelDisplays>(
        hw::DisplayBusOn(i2cMaster_->i2c), state_, [this](const std::string& line) { Memo1Add(line); });
    frontend::TunerView tunerView;
    tunerView.memo = [this](const std::string& line) { Memo1Add(line); };
    tunerView.digoleText = [this](int column, int row, const std::string& text) { displays_->DigoleText(column, row, text); };
    tunerView.oledText = [this](int column, int page, const std::string& text, int font) {
        displays_->OledText(column, page, text, font);
    };
    tunerView.setNimName = [this](const std::string& name) { NimNameTxt->setText(QString::fromStdString(name)); };
    tuner_ = std::make_unique<frontend::TunerHandling>(*demod_, state_, *tunerControls_, std::move(tunerView));
    tuner_->SetInputControls(RgLNB, Rg22kHz);
}

} // namespace ondrel::app
