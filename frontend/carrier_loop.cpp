/*
 * Links the carrier loop controls to the demodulator's loop registers. A change on a bar, box or
 * radio group runs a handler that returns at once unless Writing() allows it, writes the registers
 * and then calls AfficheDerotatorConfig, which refills the controls from what the chip returns.
 * Switching a loop on or choosing an algorithm also starts a carrier search through
 * carrierSearch_. The remaining methods only read registers and show them as text, leaving the old
 * text in place when a read fails.
 */
#include "frontend/carrier_loop.h"

#include "frontend/decoder_rules.h"
#include "frontend/expert_rules.h"

#include "hardware/clock.h"
#include "hardware/demod_registers.h"

#include <QLabel>

#include <utility>

namespace ondrel::frontend {

namespace reg = hw::demodreg;

namespace {

// Written to DMDISTATE before the loop algorithms are changed.
constexpr uint8_t SearchStop = 0x1C;
// 50 ms between writing the algorithms and reading the registers back.
constexpr uint32_t AlgorithmSettleMicros = 50'000;

QString Register(uint32_t value) { return QString::fromStdString(RegisterText(value)); }

// A loop switch's item ('Off', 'On'), none when nothing is selected.
std::optional<int> LoopItem(const widgets::RadioGroup& loop)
{
    // An ItemIndex other than 0 or 1 becomes nullopt, so that callers can tell "no choice" from
    // 'Off'.
    const int item = loop.ItemIndex();
    return item == 0 || item == 1 ? std::optional<int>(item) : std::nullopt;
}

} // namespace

CarrierLoop::CarrierLoop(hw::Demod& demod, receiver::ReceiverState& state, CarrierLoopControls& controls,
                         SearchControls& search, DecoderControls& decoder, CarrierSearch& carrierSearch,
                         DisplayGuard& guard, std::function<void(const std::string&)> memo)
    : demod_(demod), state_(state), c_(controls), search_(search), decoder_(decoder), carrierSearch_(carrierSearch),
      guard_(guard), memo_(std::move(memo))
{
    Bind();
}

// Clears every handler that Bind sets. They capture this, while the controls are held by reference
// and may outlive the object, so a handler added to Bind must be cleared here too.
CarrierLoop::~CarrierLoop()
{
    for (widgets::TrackBar* bar : {c_.TrackBarACLCm, c_.TrackBarBCLCm, c_.TrackBarRTCalpha, c_.TrackBarRTCbeta,
                                   c_.TrackBarCarFreqExp, c_.TrackBarCarFreqBeta})
        bar->OnChange = nullptr;
    for (int bit = 3; bit <= 7; ++bit)
        c_.bits[static_cast<size_t>(bit)]->OnClick = nullptr;
    for (widgets::RadioGroup* group : {c_.Rgloop1, c_.rgLoop2, c_.RgDerotAlgo, c_.RgAlgo})
        group->OnClick = nullptr;
}

void CarrierLoop::Bind()
{
    for (widgets::TrackBar* bar : {c_.TrackBarACLCm, c_.TrackBarBCLCm, c_.TrackBarRTCalpha, c_.TrackBarRTCbeta,
                                   c_.TrackBarCarFreqExp, c_.TrackBarCarFreqBeta})
        bar->OnChange = [this](QWidget*) { ChangeDerotatorConfig(); };
    // Bits 2 to 0 are the loop switch and algorithm: their radio groups set them.
    for (int bit = 3; bit <= 7; ++bit)
        c_.bits[static_cast<size_t>(bit)]->OnClick = [this](QWidget*) { ChangeDerotatorConfig(); };
    c_.Rgloop1->OnClick = [this](QWidget*) { rgDerot1OnOFFClick(); };
    c_.rgLoop2->OnClick = [this](QWidget*) { rgDerot2OnOFFClick(); };
    c_.RgDerotAlgo->OnClick = [this](QWidget*) { RgDerotAlgoClick(); };
    c_.RgAlgo->OnClick = [this](QWidget*) { RgAlgoClick(); };
}

void CarrierLoop::Memo(const std::string& line) const
{
    // The memo callback may be empty; messages are then dropped.
    if (memo_)
        memo_(line);
}

uint32_t CarrierLoop::MasterClock() const
{
    // The kind decides which of the demodulator's two master clocks the frequency and symbol-rate
    // texts are computed from.
    return KindMasterClock(state_.NimKind, demod_.DemodMasterClock, demod_.Stv0910MasterClock);
}

// Reports a failed write and carries on, so that one bad transfer does not keep
// ChangeDerotatorConfig from writing the registers that follow.
void CarrierLoop::WriteOrLog(uint16_t path1Reg, uint8_t value, const char* failure)
{
    if (!demod_.WritePath(path1Reg, value))
        Memo(failure);
}

// Loop write-out -----------------------------------------------------------------------------------------

void CarrierLoop::ChangeDerotatorConfig()
{
    if (!Writing())
        return;
    // The whole register is rebuilt from the eight boxes without reading it first. Bits 2 to 0
    // therefore come from boxes that have no handler here and hold what AfficheDerotatorConfig
    // last put in them.
    uint8_t carcfg = 0;
    for (int bit = 0; bit < 8; ++bit)
        carcfg = WithBit(carcfg, bit, c_.bits[static_cast<size_t>(bit)]->Checked());
    WriteOrLog(reg::CARCFG, carcfg, " problème écriture CARCFG");

    // DVB-S: the QPSK correction is ACLC's exponent.
    search_.TrackBarACLCe->SetPosition(search_.TBarPllcorrQPSK->Position());
    // Taken from the exponent bar after the copy, so the two labels and the register all use the
    // value that bar really holds.
    const int aclcExponent = search_.TrackBarACLCe->Position();
    c_.PllcorrQPSKTxt->setText(QString::number(aclcExponent));
    c_.ACLCexpTxt->setText(QString::number(aclcExponent));
    WriteOrLog(reg::ACLC, AclcValue(c_.TrackBarACLCm->Position(), aclcExponent), " problème écriture ACLC");
    const int bclcExponent = search_.TrackBarBCLCe->Position();
    c_.BCLCexpTxt->setText(QString::number(bclcExponent));
    WriteOrLog(reg::BCLC, AclcValue(c_.TrackBarBCLCm->Position(), bclcExponent), " problème écriture BCLC");

    // DVB-S2: each modulation's correction is its ACLC2 exponent.
    struct Modulation {
        // The bar the user moves; its position is copied to aExponent before ACLC2 is composed.
        // bExponent has no such source and is used as it stands.
        widgets::TrackBar* correction;
        QLabel* text; // none for 32APSK
        widgets::TrackBar *aMantissa, *aExponent, *bMantissa, *bExponent;
        uint16_t aclc2, bclc2;
        const char *aFailure, *bFailure;
    };
    const DecoderControls& d = decoder_;
    const Modulation modulations[] = {
        {d.TBarPllcorrQPSK2, c_.PllCorrQPSK2Txt, d.ACLC2S2Qmbar, d.ACLC2S2Qebar, d.BCLC2S2Qmbar, d.BCLC2S2Qebar,
         reg::ACLC2S2Q, reg::BCLC2S2Q, " problème écriture ACLC2S2Q", " problème écriture BCLC2S2Q"},
        {d.TBarPllcorr8PSK, c_.Pllcorr8PSKTxt, d.ACLC2S28mbar, d.ACLC2S28ebar, d.BCLC2S28mbar, d.BCLC2S28ebar,
         reg::ACLC2S28, reg::BCLC2S28, " problème écriture ACLC2S28", " problème écriture BCLC2S28"},
        {d.TBarPllcorr16APSK, c_.Pllcorr16APSKTxt, d.ACLC2S216Ambar, d.ACLC2S216Aebar, d.BCLC2S216Ambar,
         d.BCLC2S216Aebar, reg::ACLC2S216A, reg::BCLC2S216A, " problème écriture ACLC2S216A",
         " problème écriture BCLC2S216A"},
        {d.TBarPllcorr32APSK, nullptr, d.ACLC2S232Ambar, d.ACLC2S232Aebar, d.BCLC2S232Ambar, d.BCLC2S232Aebar,
         reg::ACLC2S232A, reg::BCLC2S232A, " problème écriture ACLC2S232A", " problème écriture BCLC2S232A"},
    };
    // For each modulation the exponent copy has to come before the ACLC2 write, which reads the
    // exponent bar. A correction of 9, for example, is put on aExponent, shown in the label if
    // there is one, and then combined with the mantissa.
    for (const Modulation& m : modulations) {
        m.aExponent->SetPosition(m.correction->Position());
        if (m.text)
            m.text->setText(QString::number(m.correction->Position()));
        WriteOrLog(m.aclc2, AclcValue(m.aMantissa->Position(), m.aExponent->Position()), m.aFailure);
        WriteOrLog(m.bclc2, BclcValue(m.bMantissa->Position(), m.bExponent->Position()), m.bFailure);
    }

    // AfficheDerotatorConfig splits this register again, the first bar from the high four bits and
    // the second from the low four: 0xA5 shows as 10 and 5. RTC below is split the same way.
    WriteOrLog(reg::CARFREQ, AclcValue(c_.TrackBarCarFreqExp->Position(), c_.TrackBarCarFreqBeta->Position()),
               " problème écriture CARFREQ");
    WriteOrLog(reg::RTC, AclcValue(c_.TrackBarRTCalpha->Position(), c_.TrackBarRTCbeta->Position()),
               " problème écriture RTC");
    // Runs even after failed writes, so each register that can be read shows the chip's value and
    // not the one that was asked for.
    AfficheDerotatorConfig();
}

// Loop display ---------------------------------------------------------------------------------------------

void CarrierLoop::AfficheDerotatorConfig()
{
    // Many of the controls filled below have handlers that write registers; the scope marks their
    // changes as display and must last until the final fill.
    const DisplayGuard::Scope display(guard_);
    uint8_t v = 0;
    // Each register is read on its own: a failed read leaves that register's controls and text
    // alone and the next one is still tried.
    if (demod_.ReadPath(reg::CARCFG, v)) {
        for (int bit = 0; bit < 8; ++bit)
            c_.bits[static_cast<size_t>(bit)]->SetChecked((v >> bit) & 1);
        // The radio groups repeat the low three bits of the boxes. For example, 0x46 ticks bits 6,
        // 2 and 1, selects algorithm item 2 and sets the loop switch to item 1.
        c_.RgDerotAlgo->SetItemIndex(v & 0x03);
        c_.Rgloop1->SetItemIndex((v >> 2) & 1);
        c_.CARCFGtxt->setText(Register(v));
    }
    if (demod_.ReadPath(reg::CAR2CFG, v)) {
        c_.RgAlgo->SetItemIndex(v & 0x03);
        c_.rgLoop2->SetItemIndex((v >> 2) & 1);
        c_.CAR2CFGtxt->setText(Register(v));
    }
    if (demod_.ReadPath(reg::CARFREQ, v)) {
        c_.TrackBarCarFreqExp->SetPosition(v >> 4);
        c_.TrackBarCarFreqBeta->SetPosition(v & 0x0F);
        c_.CARFREQtxt->setText(Register(v));
    }
    if (demod_.ReadPath(reg::CARHDR, v)) {
        c_.CARHDRtxt->setText(Register(v));
        c_.CARHDRdoublonTxt->setText(Register(v));
    }
    if (demod_.ReadPath(reg::RTC, v)) {
        c_.RTCtxt->setText(Register(v));
        c_.TrackBarRTCalpha->SetPosition(v >> 4);
        c_.TrackBarRTCbeta->SetPosition(v & 0x0F);
    }
    // Read by its plain address, not through ReadPath like the others. CFRICFG and the carrier
    // increment are refreshed only if this read succeeds.
    if (demod_.Read(reg::SYNTCTRL, v)) {
        c_.SYNTCTRLtxt->setText(Register(v));
        if (demod_.ReadPath(reg::CFRICFG, v)) {
            c_.CFRICFGtxt->setText(Register(v));
            GetCFRInc();
        }
    }
}

void CarrierLoop::getDerotatorSetup()
{
    // Refreshes just the switches, algorithms and texts of the two loops. Unlike
    // AfficheDerotatorConfig it stops at the first failed read, so CAR2CFG is not tried once
    // CARCFG has failed.
    const DisplayGuard::Scope display(guard_);
    uint8_t v = 0;
    if (!demod_.ReadPath(reg::CARCFG, v))
        return;
    c_.RgDerotAlgo->SetItemIndex(v & 0x03);
    c_.Rgloop1->SetItemIndex((v >> 2) & 1);
    c_.CARCFGtxt->setText(Register(v));
    if (!demod_.ReadPath(reg::CAR2CFG, v))
        return;
    c_.RgAlgo->SetItemIndex(v & 0x03);
    c_.rgLoop2->SetItemIndex((v >> 2) & 1);
    c_.CAR2CFGtxt->setText(Register(v));
}

// Loop switches and algorithms ---------------------------------------------------------------------------

void CarrierLoop::LoopSwitch(uint16_t loopReg, const widgets::RadioGroup& loop)
{
    if (!Writing())
        return;
    // The three CFR registers are zeroed before the loop bit changes. If one of these writes
    // fails, the loop register is left untouched.
    for (uint16_t cfr : {reg::CFR2, reg::CFR1, reg::CFR0})
        if (!demod_.WritePath(cfr, 0))
            return;
    uint8_t v = 0;
    // Read, change bit 2, write back, so the algorithm and the other bits survive: 0x02 becomes
    // 0x06 for 'On'. Any item other than 1, including no selection, clears the bit.
    if (!demod_.ReadPath(loopReg, v) || !demod_.WritePath(loopReg, WithBit(v, 2, loop.ItemIndex() == 1)))
        return;
    AfficheDerotatorConfig();
    // The display call above has just refilled this same group from the register, so after a
    // successful read-back the search starts only if the chip reports the loop as on.
    if (loop.ItemIndex() == 1)
        carrierSearch_.OnesearchClick();
}

void CarrierLoop::rgDerot1OnOFFClick() { LoopSwitch(reg::CARCFG, *c_.Rgloop1); }
void CarrierLoop::rgDerot2OnOFFClick() { LoopSwitch(reg::CAR2CFG, *c_.rgLoop2); }

// Changes the algorithms with the search stopped: save DMDISTATE, stop, write the loop registers,
// wait, show them, restore the mode and start a new search. With firstLoop both CARCFG and CAR2CFG
// are written, otherwise only CAR2CFG.
void CarrierLoop::LoopAlgorithms(bool firstLoop)
{
    if (!Writing())
        return;
    uint8_t searchMode = 0;
    // Must come before the stop below, which overwrites the mode to be restored. A failed read is
    // logged and remembered, and the change goes on.
    const bool searchModeRead = demod_.ReadPath(reg::DMDISTATE, searchMode);
    if (!searchModeRead)
        Memo("raté1");
    if (!demod_.WritePath(reg::DMDISTATE, SearchStop))
        Memo("raté2");
    uint8_t v = 0;
    if (firstLoop) {
        if (!demod_.ReadPath(reg::CARCFG, v) ||
            !demod_.WritePath(reg::CARCFG, LoopAlgoValue(v, LoopItem(*c_.Rgloop1), c_.RgDerotAlgo->ItemIndex())))
            return;
    }
    // Loop 2's switch item is passed along only when the first loop's algorithm changed; a change
    // of RgAlgo itself passes none.
    const std::optional<int> loop2 = firstLoop ? LoopItem(*c_.rgLoop2) : std::nullopt;
    if (!demod_.ReadPath(reg::CAR2CFG, v) ||
        !demod_.WritePath(reg::CAR2CFG, LoopAlgoValue(v, loop2, c_.RgAlgo->ItemIndex())))
        return;
    // A wait that returns false ends the change here, with no display, restore or new search.
    if (!WaitMicroseconds(AlgorithmSettleMicros))
        return;
    AfficheDerotatorConfig();
    // The search mode goes back only when it was read: an unread value would start a search of its own.
    if (searchModeRead && !demod_.WritePath(reg::DMDISTATE, searchMode))
        Memo("raté2");
    // Reached even when the mode was not restored, since a failure there is only logged.
    carrierSearch_.MiniSearchClick();
}

void CarrierLoop::RgDerotAlgoClick() { LoopAlgorithms(true); }
void CarrierLoop::RgAlgoClick() { LoopAlgorithms(false); }

// Carrier initialisation, increment and symbol-rate limits --------------------------------------------

void CarrierLoop::AfficheDerotCarrierOffsetInit()
{
    struct Pair {
        uint16_t high, low;
        QLabel* text;
        QLabel* khz;
    };
    // Both register pairs take the same route. A failed read in the first pair returns, so the
    // second pair's labels are not refreshed either.
    for (const Pair& p : {Pair{reg::CFRINIT1, reg::CFRINIT0, c_.CFRinitTxt, c_.DecalCFRTxt},
                          Pair{reg::CFRIBASE1, reg::CFRIBASE0, c_.CFRIBASEtxt, c_.decal2CFRtxt}}) {
        uint8_t high = 0, low = 0;
        if (!demod_.ReadPath(p.high, high) || !demod_.ReadPath(p.low, low))
            return;
        // The two bytes form one 16-bit value, high byte first: 0x12 and 0x34 give 0x1234. The kHz
        // text also depends on the module kind and its master clock.
        const auto value = static_cast<uint16_t>(high << 8 | low);
        p.text->setText(Register(value) + "*");
        p.khz->setText(QString::number(CarrierInitKhz(value, state_.NimKind, MasterClock())) + "kHz");
    }
}

void CarrierLoop::ShowSymbolRateLimit(uint16_t high, QLabel* text)
{
    uint8_t h = 0, l = 0;
    // The low byte is read from the address right after the high one, so callers pass only the
    // high register, and this works only for pairs laid out that way.
    if (!demod_.ReadPath(high, h) || !demod_.ReadPath(static_cast<uint16_t>(high + 1), l))
        return;
    text->setText(QString::fromStdString(SymbolRateLimitText(static_cast<uint16_t>(h << 8 | l), MasterClock())));
}

void CarrierLoop::GetSFRInit() { ShowSymbolRateLimit(reg::SFRINIT1, c_.SFRinitTxt); }
void CarrierLoop::GetSFRUp() { ShowSymbolRateLimit(reg::SFRUP1, c_.SFRUpTxt); }
void CarrierLoop::GetSFRLow() { ShowSymbolRateLimit(reg::SFRLOW1, c_.SFRLowTxt); }

void CarrierLoop::GetCFRInc()
{
    // Both bytes must be read before either label changes, so the two texts always describe the
    // same pair. AfficheDerotatorConfig calls this as its last step.
    uint8_t high = 0, low = 0;
    if (!demod_.ReadPath(reg::CFRINC1, high) || !demod_.ReadPath(reg::CFRINC0, low))
        return;
    c_.CFRIncTxt->setText(QString::fromStdString(CarrierIncrementText(high, low)));
    c_.CFRinc_Txt->setText(QString::fromStdString(CarrierIncrementRegisterText(high, low)));
}

} // namespace ondrel::frontend
