/*
 * Carries gain, bandwidth, input and LNA settings from the controls to the tuner and shows what is
 * read back. NimKind gives a TunerType, which picks a table of driver routines; a setter writes
 * through it and reads the result into the same controls. A read-back that moves a bar fires that
 * bar's handler again, so setters can nest until the bar rests. RegisterListing counts the nesting
 * to list the registers once at the end, and writingPaths_ breaks the same loop for the STV6120
 * switches. Neither is locked, so the calls must stay on one thread.
 */
#include "frontend/tuner_handling.h"

#include "hardware/tuners/tuners.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <cstdio>
#include <utility>

namespace ondrel::frontend {

namespace {

// WriteStv6120 passes this constant as the demodulator argument, not the address that Bus() takes
// from demod_.
constexpr uint8_t Stv6120Demod = 0xD2;

using BandwidthWrite = bool (*)(const hw::TunerBus&, uint8_t, int, int&);
using BandwidthRead = bool (*)(const hw::TunerBus&, uint8_t, int&);
using GainWrite = bool (*)(const hw::TunerBus&, uint8_t, int, int&);
using GainRead = bool (*)(const hw::TunerBus&, uint8_t, int&);

// The driver routines of one tuner and the memo lines of its bandwidth failures.
struct TunerDriver {
    // The writers' last argument returns the value the driver set, which can differ from the one
    // asked for.
    BandwidthWrite writeBandwidth;
    BandwidthRead readBandwidth;
    const char* writeBandwidthFailure;
    const char* readBandwidthFailure;
    GainWrite writeGain; // nullptr: no baseband gain control
    GainRead readGain;
};

// Drops the extra flag of the STB6100 read so that it fits the GainRead signature shared by the
// table.
bool ReadStb6100Gain(const hw::TunerBus& bus, uint8_t address, int& db)
{
    bool highBits = false;
    return hw::ReadStb6100BasebandGain(bus, address, db, highBits);
}

// The tables are static, so the returned pointer stays valid for the whole run. TunerType::None
// gives nullptr, which callers must check before use.
const TunerDriver* DriverOf(TunerType tuner)
{
    static const TunerDriver stv6110{hw::WriteStv6110Bandwidth, hw::ReadStv6110Bandwidth,
        "Pb writting STV6110 bandwidth", "Pb get STV6110 bandwidth", hw::WriteStv6110BasebandGain,
        hw::ReadStv6110BasebandGain};
    static const TunerDriver stv6120{hw::WriteStv6120Bandwidth, hw::ReadStv6120Bandwidth,
        "Pb writting STV6120 bandwidth", "Pb get STV6120 bandwidth", hw::WriteStv6120BasebandGain,
        hw::ReadStv6120BasebandGain};
    static const TunerDriver stb6100{hw::WriteStb6100Bandwidth, hw::ReadStb6100Bandwidth,
        "Pb writing STB6100 bandwidth", "Pb get STB6100 bandwidth", hw::WriteStb6100BasebandGain, ReadStb6100Gain};
    static const TunerDriver stv6111{hw::WriteStv6111Bandwidth, hw::ReadStv6111Bandwidth,
        "Pb ecriture STV6111 bandwidth", "Pb get STV6111 bandwidth", nullptr, nullptr};
    switch (tuner) {
    case TunerType::Stv6110:
        return &stv6110;
    case TunerType::Stv6120:
        return &stv6120;
    case TunerType::Stb6100:
        return &stb6100;
    case TunerType::Stv6111:
        return &stv6111;
    default:
        return nullptr;
    }
}

} // namespace

// demod, state and controls are kept as references and must outlive this object; the view is taken
// over. Binding comes last because the handlers use all of these members.
TunerHandling::TunerHandling(hw::Demod& demod, receiver::ReceiverState& state, TunerControls& controls, TunerView view)
    : demod_(demod), state_(state), c_(controls), view_(std::move(view))
{
    Bind();
}

// The handlers capture this, so each one is detached here; otherwise a control moved later would
// call into a destroyed object. The controls must therefore still exist at this point.
TunerHandling::~TunerHandling()
{
    c_.TbarBaseBandGain->OnChange = nullptr;
    c_.CboxBBgain->OnClick = nullptr;
    c_.TBarBandWidth->OnChange = nullptr;
    c_.FplugChoiceRg->OnClick = nullptr;
    for (const QMetaObject::Connection& connection : connections_)
        QObject::disconnect(connection);
}

void TunerHandling::Bind()
{
    c_.TbarBaseBandGain->OnChange = [this](QWidget*) { setBaseBandGain(); };
    c_.CboxBBgain->OnClick = [this](QWidget*) { setBaseBandGain(); };
    c_.TBarBandWidth->OnChange = [this](QWidget*) { setBandWidth(); };
    c_.FplugChoiceRg->OnClick = [this](QWidget*) { FplugChoiceRgClick(); };
    // LNABonoff and LNAConoff are not bound: FplugChoiceRgClick changes them and then calls the
    // setter itself, so the pair reaches the tuner in one write.
    for (QCheckBox* pathSwitch : {c_.Path1, c_.Path2, c_.LNAAonoff, c_.LNADonOff})
        connections_.push_back(QObject::connect(pathSwitch, &QCheckBox::toggled, [this](bool) {
            if (!writingPaths_)
                setSTV6120LNAandBandPath();
        }));
    connections_.push_back(
        QObject::connect(c_.Read_LNA_btn, &QPushButton::clicked, [this](bool) { ReadLNAregisters(); }));
    connections_.push_back(
        QObject::connect(c_.VGLNAinitBtn, &QPushButton::clicked, [this](bool) { VGLNAinitBtnClick(); }));
}

// The radios are not owned. Either may be null, and RestoreInputSettings then skips it.
void TunerHandling::SetInputControls(widgets::RadioGroup* RgLNB, widgets::RadioGroup* Rg22kHz)
{
    view_.RgLNB = RgLNB;
    view_.Rg22kHz = Rg22kHz;
}

// All four parameters have the same type, so swapped arguments compile without complaint and show
// the wrong tuner's registers.
void TunerHandling::SetRegisterViews(std::function<void()> stv6110, std::function<void()> stb6100,
                                     std::function<void()> stv6111, std::function<void()> stv6120)
{
    view_.AfficheContenuSTV6110 = std::move(stv6110);
    view_.AfficheContenuSTB6100 = std::move(stb6100);
    view_.AfficheContenuSTV6111 = std::move(stv6111);
    view_.AfficheContenuSTV6120 = std::move(stv6120);
}

void TunerHandling::Memo(const std::string& line) const
{
    if (view_.memo)
        view_.memo(line);
}

// Register listing ----------------------------------------------------------------------------------

TunerHandling::RegisterListing::RegisterListing(TunerHandling& handling) : handling_(handling)
{
    ++handling_.listings_;
}

// With kind 1, ApplyTunerSetters raises the count to 1 and each setter under it goes to 2 and back
// to 1, so only the outer scope reaches 0 and lists. Being a destructor, it also runs when a
// handler returns early after a failed write.
TunerHandling::RegisterListing::~RegisterListing()
{
    if (--handling_.listings_ == 0)
        handling_.ShowRegistersByKind();
}

void TunerHandling::ShowRegistersByKind()
{
    const std::function<void()>* show = nullptr;
    switch (TunerOfKind(state_.NimKind)) {
    case TunerType::Stv6110: show = &view_.AfficheContenuSTV6110; break;
    case TunerType::Stb6100: show = &view_.AfficheContenuSTB6100; break;
    case TunerType::Stv6111: show = &view_.AfficheContenuSTV6111; break;
    case TunerType::Stv6120: show = &view_.AfficheContenuSTV6120; break;
    default: return;
    }
    // Tests whether the window supplied this hook; an empty std::function would throw when called.
    if (*show)
        (*show)();
}

// Start-up ------------------------------------------------------------------------------------------

void TunerHandling::SetGainBarByKind()
{
    const TunerType tuner = TunerOfKind(state_.NimKind);
    if (tuner == TunerType::None)
        return;
    const BarSetting gainBar = GainBarSetting(tuner);
    // The range goes first so that the start position is judged against the new limits. A bar that
    // moves here runs setBaseBandGain, so this step can already write to the tuner.
    c_.TbarBaseBandGain->SetRange(gainBar.min, gainBar.max);
    c_.TbarBaseBandGain->SetPosition(gainBar.position);
}

// Reading back can also write: a getter that moves its bar runs the matching setter. A kind
// outside 1 to 7 returns before the bandwidth is read.
void TunerHandling::ReadBackGainAndBandwidthByKind()
{
    switch (state_.NimKind) {
    case 1:
    case 4: getSTV6110BaseBandGain(); break;
    case 3: getSTB6100BaseBandGain(); break;
    case 2:
    case 7: getSTV6111BaseBandGain(); break;
    case 5:
    case 6: getSTV6120BaseBandGain(); break;
    default: return;
    }
    ReadBackBandwidthByKind();
}

void TunerHandling::ReadBackBandwidthByKind()
{
    switch (state_.NimKind) {
    case 1:
    case 4: getSTV6110BandWidth(); break;
    case 3: getSTB6100BandWidth(); break;
    case 2:
    case 7: getSTV6111BandWidth(); break;
    case 5:
    case 6: getSTV6120BandWidth(); break;
    default: break;
    }
}

void TunerHandling::InitTunerByKind()
{
    const RegisterListing listing(*this);
    // A copy, because detectLNA may raise state_.NimKind from 5 to 6 during the switch; the later
    // test of state_.NimKind sees the new kind.
    const uint8_t kind = state_.NimKind;
    const hw::TunerBus bus = Bus();
    // A failed initialisation is only reported; the steps after it still run.
    const auto init = [&](bool ok, const std::string& name) { Memo(name + (ok ? " init OK" : " init ERROR")); };
    switch (kind) {
    case 1:
    case 4:
        init(hw::InitStv6110(bus, TunerAddress), "STV6110");
        break;
    case 2:
        init(hw::InitStv6111(bus, TunerAddress), "STV6111");
        break;
    case 3:
        init(hw::InitStb6100(bus, TunerAddress), "STB6100");
        break;
    case 5:
    case 6:
        init(hw::InitStv6120(bus, TunerAddress), "STV6120");
        // Only kind 5 is probed. If an LNA answers, the kind is now 6 and the amplifiers are
        // initialised before the first gain read-out; otherwise it stays 5 and only the name is
        // set.
        if (kind == 5) {
            detectLNA();
            if (state_.NimKind == 6) {
                if (view_.setNimName)
                    view_.setNimName("Serit FTS-4334L");
                VGLNAinitBtnClick();
                c_.Read_LNA_btn->setEnabled(true);
                ReadLNAregisters();
            } else if (view_.setNimName) {
                view_.setNimName("Serit FTS-4335");
            }
        }
        break;
    // Kind 7 carries two STV6111, each initialised at its own address and reported on its own
    // line.
    case 7:
        init(hw::InitStv6111(bus, TunerAddress), "STV6111A");
        init(hw::InitStv6111(bus, SecondTunerAddress), "STV6111B");
        break;
    default:
        break;
    }
}

void TunerHandling::ApplyTunerSetters()
{
    const RegisterListing listing(*this);
    switch (state_.NimKind) {
    case 1:
    case 4:
        setSTV6110BaseBandGain();
        setSTV6110BandWidth();
        break;
    case 2:
        setSTV6111BaseBandGain();
        setSTV6111BandWidth();
        break;
    case 3:
        setSTB6100BaseBandGain();
        setSTB6100BandWidth();
        break;
    case 5:
    case 6:
        c_.FplugChoiceRg->SetEnabled(true);
        // The RF inputs must be written before the switches: setSTV6120LNAandBandPath ends by
        // reading register 9 back into the input radios, which would replace the chosen items with
        // the tuner's old ones.
        setSTV6120RFinputPath();
        setSTV6120LNAandBandPath();
        setSTV6120BaseBandGain();
        setSTV6120BandWidth();
        break;
    case 7:
        c_.FplugChoiceRg->SetEnabled(true);
        setSTV6111BaseBandGain();
        setSTV6111BandWidth();
        break;
    default:
        break;
    }
}

// Baseband gain and bandwidth ------------------------------------------------------------------------

void TunerHandling::setBaseBandGain() { SetBaseBandGain(TunerOfKind(state_.NimKind)); }
void TunerHandling::setBandWidth() { SetBandWidth(TunerOfKind(state_.NimKind)); }

// These named forms fix the tuner without looking at NimKind, so the caller must already have
// chosen by kind, as the switches above do. The listing that follows a setter still goes by
// NimKind.
void TunerHandling::setSTV6110BaseBandGain() { SetBaseBandGain(TunerType::Stv6110); }
void TunerHandling::getSTV6110BaseBandGain() { GetBaseBandGain(TunerType::Stv6110); }
void TunerHandling::setSTV6110BandWidth() { SetBandWidth(TunerType::Stv6110); }
void TunerHandling::getSTV6110BandWidth() { GetBandWidth(TunerType::Stv6110); }
void TunerHandling::setSTV6120BaseBandGain() { SetBaseBandGain(TunerType::Stv6120); }
void TunerHandling::getSTV6120BaseBandGain() { GetBaseBandGain(TunerType::Stv6120); }
void TunerHandling::setSTV6120BandWidth() { SetBandWidth(TunerType::Stv6120); }
void TunerHandling::getSTV6120BandWidth() { GetBandWidth(TunerType::Stv6120); }
void TunerHandling::setSTB6100BaseBandGain() { SetBaseBandGain(TunerType::Stb6100); }
void TunerHandling::getSTB6100BaseBandGain() { GetBaseBandGain(TunerType::Stb6100); }
void TunerHandling::setSTB6100BandWidth() { SetBandWidth(TunerType::Stb6100); }
void TunerHandling::getSTB6100BandWidth() { GetBandWidth(TunerType::Stb6100); }
void TunerHandling::setSTV6111BandWidth() { SetBandWidth(TunerType::Stv6111); }
void TunerHandling::getSTV6111BandWidth() { GetBandWidth(TunerType::Stv6111); }

void TunerHandling::SetBaseBandGain(TunerType tuner)
{
    const TunerDriver* driver = DriverOf(tuner);
    const std::optional<int> db = GainDbOfBar(tuner, c_.TbarBaseBandGain->Position());
    // A tuner without gain control leaves here, before the listing scope opens, so nothing is
    // written or listed.
    if (!driver || !driver->writeGain || !db)
        return;
    const RegisterListing listing(*this);
    int setDb = 0;
    // A failed write gives no memo line and leaves the text and bar alone. setDb is needed by the
    // signature only; the shown value comes from the read-back.
    if (driver->writeGain(Bus(), TunerAddress, *db, setDb))
        GetBaseBandGain(tuner);
}

void TunerHandling::GetBaseBandGain(TunerType tuner)
{
    const TunerDriver* driver = DriverOf(tuner);
    // This check also covers the unchecked dereference of GainBarOfDb below: the tuners with a
    // readGain are those it has a formula for. A new tuner with gain needs both.
    if (!driver || !driver->readGain)
        return;
    int db = 0;
    if (!driver->readGain(Bus(), TunerAddress, db))
        return;
    c_.BaseBandGainTxt->setText(QString::number(db));
    // The text first: a bar that moves runs the setter again, whose read-back then has the last word.
    c_.TbarBaseBandGain->SetPosition(*GainBarOfDb(tuner, db));
}

void TunerHandling::SetBandWidth(TunerType tuner)
{
    const TunerDriver* driver = DriverOf(tuner);
    if (!driver)
        return;
    const RegisterListing listing(*this);
    int setMhz = 0;
    // Step 17 asks an STV6110 for 2 * 17 + 10 = 44 MHz, an STV6111 for 46.
    if (driver->writeBandwidth(Bus(), TunerAddress, BandwidthMhzOfBar(tuner, c_.TBarBandWidth->Position()), setMhz))
        bandWidthMiseMhz_ = static_cast<uint8_t>(setMhz);
    else
        Memo(driver->writeBandwidthFailure);
    // Runs after a failed write too, so that the text and bar return to what the tuner reports.
    GetBandWidth(tuner);
}

void TunerHandling::GetBandWidth(TunerType tuner)
{
    const TunerDriver* driver = DriverOf(tuner);
    if (!driver)
        return;
    int mhz = 0;
    if (!driver->readBandwidth(Bus(), TunerAddress, mhz)) {
        // The bar stays where it is: moving it to a value nobody read would write that to the tuner.
        Memo(driver->readBandwidthFailure);
        return;
    }
    // The member holds eight bits; the bar's top step 31 asks for at most 2 * 31 + 12 = 74 MHz,
    // well within it.
    bandWidthMiseMhz_ = static_cast<uint8_t>(mhz);
    c_.BandWidthTxt->setText(QString::number(bandWidthMiseMhz_));
    // If 45 MHz is read on an STV6110, the bar goes to 17; if that moves it, the setter writes 44
    // MHz, whose read-back gives 17 again and ends the loop.
    c_.TBarBandWidth->SetPosition(BandwidthBarOfMhz(tuner, bandWidthMiseMhz_));
}

// STV6120 inputs and switches ------------------------------------------------------------------------

bool TunerHandling::ReadStv6120(uint8_t reg, uint8_t& value) const
{
    return hw::ReadTuner(Bus(), hw::TunerRead::ViaD2, TunerAddress, reg, value);
}

bool TunerHandling::WriteStv6120(uint8_t reg, uint8_t value) const
{
    return hw::WriteTuner(Bus(), Stv6120Demod, TunerAddress, reg, value);
}

void TunerHandling::setSTV6120LNAandBandPath()
{
    const RegisterListing listing(*this);
    uint8_t reg10 = 0;
    const Stv6120Switches switches{c_.Path1->isChecked(), c_.Path2->isChecked(), c_.LNAAonoff->isChecked(),
        c_.LNABonoff->isChecked(), c_.LNAConoff->isChecked(), c_.LNADonOff->isChecked()};
    // Register 10 is read first because its bits 7-6 must be kept. If the read or the write fails,
    // the handler stops without a memo line and the SYN and SD boxes stay as they were.
    if (!ReadStv6120(10, reg10) || !WriteStv6120(10, Stv6120Reg10(reg10, switches)))
        return;

    // A tuner's synthesiser runs, and its shut-down is off, while its path is on.
    c_.SYN1->setChecked(switches.Path1);
    // With only Path2 on, SYN1 is cleared, SD1off ticked, SYN2 ticked and SD2off cleared, which is
    // the state the controls start in.
    c_.SD1off->setChecked(!switches.Path1);
    c_.SYN2->setChecked(switches.Path2);
    c_.SD2off->setChecked(!switches.Path2);
    // Mind the order of the four bools: the first pair is SYN then SD, the second SD then SYN.
    if (!hw::WriteStv6120LnaAndPath(Bus(), TunerAddress, c_.SYN1->isChecked(), c_.SD1off->isChecked(),
            c_.SD2off->isChecked(), c_.SYN2->isChecked()))
        Memo("pb with SYN_SDoff");

    // The read-back shows what the tuner took; it must not start this handler again.
    const bool wasWriting = std::exchange(writingPaths_, true);
    getSTV6120LNAbandPath();
    // Puts back the earlier value instead of plain false, so an enclosing run would keep its
    // guard.
    writingPaths_ = wasWriting;
}

// Reads registers 10, 9, 1 and 11 in turn; the first failed read ends it, leaving the controls of
// that register and the later ones unchanged. writingPaths_ should be set by the caller, or a
// changed LNAAonoff or LNADonOff starts the setter in the middle of the read-back.
void TunerHandling::getSTV6120LNAbandPath()
{
    uint8_t value = 0;
    if (!ReadStv6120(10, value))
        return;
    const Stv6120Switches switches = Stv6120SwitchesOf(value);
    // Only the LNA bits are copied to the boxes; Path1 and Path2 keep the user's choice.
    c_.LNAAonoff->setChecked(switches.LNAA);
    c_.LNABonoff->setChecked(switches.LNAB);
    c_.LNAConoff->setChecked(switches.LNAC);
    c_.LNADonOff->setChecked(switches.LNAD);

    if (!ReadStv6120(9, value))
        return;
    // A field the two-item radios have no item for shows no selection.
    c_.RFinputPath1Rg->SetItemIndex(RfInputItemOfField(value & 0x03));
    c_.RFinputPath2Rg->SetItemIndex(RfInputItemOfField((value >> 2) & 0x03));

    if (!ReadStv6120(1, value))
        return;
    // Bit 6 is the shut-down switch and bit 5 the synthesiser, for tuner 1 here and for tuner 2 in
    // register 11: 0x40 ticks SD1off and clears SYN1.
    c_.SD1off->setChecked((value & 0x40) != 0);
    c_.SYN1->setChecked((value & 0x20) != 0);

    if (!ReadStv6120(11, value))
        return;
    c_.SD2off->setChecked((value & 0x40) != 0);
    c_.SYN2->setChecked((value & 0x20) != 0);
}

void TunerHandling::setSTV6120RFinputPath()
{
    const RegisterListing listing(*this);
    uint8_t reg9 = 0;
    // Reading first keeps bits 7-4. Input A (items 0 and 1) sets the low bits to 0x09, input B
    // (items 1 and 0) to 0x06. A failure of either access is not reported.
    if (ReadStv6120(9, reg9))
        (void)WriteStv6120(9, Stv6120Reg9(reg9, c_.RFinputPath1Rg->ItemIndex(), c_.RFinputPath2Rg->ItemIndex()));
}

// Input choice ---------------------------------------------------------------------------------------

void TunerHandling::RestoreInputSettings(const char* volt, uint8_t volts, const char* tone, uint8_t toneItem)
{
    if (view_.RgLNB) {
        view_.RgLNB->SetCaption(volt);
        // A voltage without an item, such as 14, leaves the selection as it was, although the
        // caption has already changed.
        if (const std::optional<int> item = LnbVoltageItem(volts))
            view_.RgLNB->SetItemIndex(*item);
    }
    if (view_.Rg22kHz) {
        view_.Rg22kHz->SetCaption(tone);
        // A remembered value without an item shows no selection.
        view_.Rg22kHz->SetItemIndex(toneItem);
    }
}

void TunerHandling::FplugChoiceRgClick()
{
    const uint8_t kind = state_.NimKind;
    // These kinds have no second input, so the choice springs back to item 0 and nothing is
    // written.
    if (kind <= 4) {
        c_.FplugChoiceRg->SetItemIndex(0);
        return;
    }
    const int item = c_.FplugChoiceRg->ItemIndex();
    const bool pro2 = state_.BoardEdition.Pro2;
    if (item == 1) {
        // Choosing an input gives tuner 1 that input and tuner 2 the other one, and swaps LNA B
        // and LNA C to match. These lines only set controls; the tuner is written further down.
        c_.LNABonoff->setChecked(false);
        c_.LNAConoff->setChecked(true);
        c_.RFinputPath1Rg->SetItemIndex(1);
        c_.RFinputPath2Rg->SetItemIndex(0);
        if (pro2)
            RestoreInputSettings("B_Volt", state_.LnbVoltageInputB, "B_22kHz", state_.Tone22kInputB);
    } else if (item == 0) {
        c_.LNABonoff->setChecked(true);
        c_.LNAConoff->setChecked(false);
        c_.RFinputPath1Rg->SetItemIndex(0);
        c_.RFinputPath2Rg->SetItemIndex(1);
        if (pro2)
            RestoreInputSettings("A_Volt", state_.LnbVoltageInputA, "A_22kHz", state_.Tone22kInputA);
    }
    // Kind 7 passes this by: its choice changes the controls and displays here but writes no
    // STV6120 registers. The inputs go before the switches for the same reason as in
    // ApplyTunerSetters.
    if (kind == 5 || kind == 6) {
        const RegisterListing listing(*this); // once, after both
        setSTV6120RFinputPath();
        setSTV6120LNAandBandPath();
    }
    const bool inputB = c_.FplugChoiceRg->ItemIndex() == 1;
    if (state_.DigoleDisplayOn && view_.digoleText)
        view_.digoleText(state_.DisplayValueColumns[0], 2, inputB ? "TUNER B " : "TUNER A ");
    if (state_.OledDisplayOn && view_.oledText)
        view_.oledText(40, 0, inputB ? "Tuner B " : "Tuner A ", 2);
}

// LNAs -----------------------------------------------------------------------------------------------

void TunerHandling::detectLNA()
{
    Memo(std::string(70, 'x'));
    Memo(std::string(11, ' ') + "------ LNA booster detection ------");
    const hw::TunerBus bus = Bus();
    // 0xFF means that no LNA answered; any other value is what was read from register 0.
    const uint8_t first = hw::ProbeLna(bus, state_.NimKind, LnaAddress);
    if (first == 0xFF) {
        Memo("LNA not found ");
    } else {
        Memo("LNA found by reading in register0 the value : " + std::to_string(first));
        if (state_.NimKind == 5)
            state_.NimKind = 6;
    }
    if (state_.NimKind == 6) {
        // Probed with the kind already raised to 6, so this must come after the first probe. A
        // missing second LNA is only reported and does not change the kind.
        const uint8_t second = hw::ProbeLna(bus, state_.NimKind, SecondLnaAddress);
        Memo(second == 0xFF ? std::string("2nd LNA not found ")
                            : "2nd LNA found by reading in register0 the value: " + std::to_string(second));
    }
}

// Writes the defaults to both addresses without asking which LNA was found; a failure adds a memo
// line and the loop goes on to the next address.
void TunerHandling::VGLNAinitBtnClick()
{
    const hw::TunerBus bus = Bus();
    for (const uint8_t address : {LnaAddress, SecondLnaAddress})
        if (!hw::WriteStvvglnaRegisters(bus, address, hw::StvvglnaDefaults))
            Memo("error writing STVVGLNA");
}

// With no input selected (item -1), the LNA of input A is read.
void TunerHandling::ReadLNAregisters()
{
    // Input B is served by the LNA at 0xC8, input A by the one at 0xCE.
    const uint8_t address = c_.FplugChoiceRg->ItemIndex() == 1 ? LnaAddress : SecondLnaAddress;
    double db = 0.0;
    if (!hw::ReadStvvglnaGain(Bus(), address, db)) {
        // LNAoverload is not touched on a failed read, so it keeps its last state.
        c_.LNAgainTxt->setText("?? dB");
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dB", db);
    c_.LNAgainTxt->setText(text);
    // Compares the unrounded gain: 0.96 dB reads as "1.0 dB" in the text and still shows the mark.
    c_.LNAoverload->setVisible(db < 1.0);
}

} // namespace ondrel::frontend
