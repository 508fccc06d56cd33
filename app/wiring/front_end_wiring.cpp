// The front end's wiring: the demodulator's layer, the front end's detection, the front-panel displays and
// the tuner handling.
#include "app/wiring/area_wiring.h"

#include "app/areas.h"
#include "app/panels.h"
#include "app/window_link.h"

#include "frontend/expert_controls.h"
#include "frontend/front_end_init.h"
#include "frontend/front_panel_displays.h"
#include "frontend/refresh_controls.h"
#include "frontend/tuner_controls.h"
#include "frontend/tuner_handling.h"
#include "frontend/tuning_controls.h"
#include "hardware/demod.h"
#include "hardware/i2c_master.h"
#include "hardware/tuners/tuner_probe.h"
#include "widgets/radio_group.h"
#include <QLabel>
#include <QSlider>

namespace ondrel::app {

// The order matters: the demodulator comes first because the detection and the tuner handling are
// both built on it. The I2C master, the tuner controls and the tuning controls are dereferenced
// here and must already exist, while the lambdas look up their areas only when they run.
void WireFrontEnd(Areas& a, const Panels& p, WindowLink& w)
{
    a.demod = std::make_unique<hw::Demod>(a.i2cMaster->i2c, a.i2cMaster->gpio);
    frontend::FrontEndView view;
    view.memo = [&w](const std::string& line) { w.Memo1Add(line); };
    view.setBandWidthMaximum = [&a](int maximum) { a.tunerControls->TBarBandWidth->setMaximum(maximum); };
    view.clearLockLeds = [&a] {
        for (widgets::ImageLed* led : a.refreshControls->lockLeds())
            led->SetTag(0);
    };
    // Read at each call, so the detection gets the item chosen at that moment.
    view.tsErrorBitItem = [&a] { return a.expertControls->RgTSerrorBit->ItemIndex(); };
    // The probe builds its TunerBus afresh on each call, so it uses the demodulator address held
    // at that moment, not the one at wiring time.
    a.frontEnd = std::make_unique<frontend::FrontEndInit>(*a.demod, a.state, std::move(view), [&a](uint8_t kind, uint8_t address) {
        return hw::ProbeTuner(hw::TunerBus{a.i2cMaster->i2c, a.demod->DemodI2cAddress}, kind, address);
    });
    a.displays = std::make_unique<frontend::FrontPanelDisplays>(
        hw::DisplayBusOn(a.i2cMaster->i2c), a.state, [&w](const std::string& line) { w.Memo1Add(line); });
    // These text hooks go through a.displays, made just above. They keep references to a, p and w,
    // which must outlive the tuner handling.
    frontend::TunerView tunerView;
    tunerView.memo = [&w](const std::string& line) { w.Memo1Add(line); };
    tunerView.digoleText = [&a](int column, int row, const std::string& text) { a.displays->DigoleText(column, row, text); };
    tunerView.oledText = [&a](int column, int page, const std::string& text, int font) {
        a.displays->OledText(column, page, text, font);
    };
    tunerView.setNimName = [&p](const std::string& name) { p.NimNameTxt->setText(QString::fromStdString(name)); };
    a.tuner = std::make_unique<frontend::TunerHandling>(*a.demod, a.state, *a.tunerControls, std::move(tunerView));
    // The two radio groups are read from the tuning controls here and now, so both must have been
    // created before this call.
    a.tuner->SetInputControls(a.tuningControls->RgLNB, a.tuningControls->Rg22kHz);
}

} // namespace ondrel::app
