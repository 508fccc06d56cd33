/*
 * Drives the decoder into and out of DVB-S2, shows the FEC result and mirrors the decoder's
 * registers in hidden bars. Control runs in a loop: a bar that moves calls its handler, the
 * handler writes registers from the bars, and for the loop coefficients the registers are then
 * read back into the bars. The flags readingBars_, loopBarsMoved_ and writingBack_ keep that loop
 * finite and keep half-read bars off the chip. Entering DVB-S2 depends on its order: stop list,
 * stream reset, filter choice, delineator reset, clock bits. Showing a MODCOD ends in the same
 * read-back, after the carrier-loop presets have moved their bars.
 */
#include "frontend/decoder_setup.h"

#include "frontend/decoder_rules.h"
#include "frontend/dvb_mode.h"
#include "frontend/fec_texts.h"
#include "frontend/nim_kinds.h"

#include "hardware/clock.h"
#include "hardware/demod_registers.h"
#include "hardware/demod_status.h"

#include <QLabel>

namespace ondrel::frontend {

namespace reg = hw::demodreg;

namespace {

constexpr uint32_t SettleMicros = 5'000;
constexpr uint32_t ListMicros = 100'000;
// Items of Select2ModRg. Item 0 gets the full MODCOD list; item 1 skips the read-back in
// getSTV0903FECvalues. An item that is neither writes no list but still reads back.
constexpr int SelectBlind = 0;
constexpr int SelectSoloFec = 1;

// An empty preset leaves the bar where it stands, so its handler does not run and nothing is
// written for that modulation.
void SetIf(widgets::TrackBar* bar, const std::optional<int>& position)
{
    if (position)
        bar->SetPosition(*position);
}

} // namespace

// All but the guard are kept by reference, so they must outlive this object. A null guard means
// that Writing() holds at all times.
DecoderSetup::DecoderSetup(hw::Demod& demod, receiver::ReceiverState& state, SearchControls& search,
                           DecoderControls& controls, const MeasurementView& view, const DisplayGuard* guard)
    : demod_(demod), state_(state), search_(search), c_(controls), view_(view), guard_(guard)
{
    Bind();
}

// The handlers capture this, and the bars belong to the controls, so a bar moved after this point
// must find no handler. A bar newly bound in Bind needs its reset here too. The controls must
// still exist when this runs.
DecoderSetup::~DecoderSetup()
{
    for (widgets::TrackBar* bar : c_.LoopCoefficientBars())
        bar->OnChange = nullptr;
    for (widgets::TrackBar* bar : {c_.CorrelMantBar, c_.NBITER_NF_QPSK_56TBar, c_.GAINLLR_NF_QPSK_56TBar,
                                   c_.NBITER_NF_8PSK_56TBar, c_.GAINLLR_NF_8PSK_56TBar, c_.TBarPllcorrQPSK2,
                                   c_.TBarPllcorr8PSK, c_.TBarPllcorr16APSK, c_.TBarPllcorr32APSK})
        bar->OnChange = nullptr;
}

// The derotator callback is looked up in view_ when a bar moves, not here, so it may be filled in
// after construction. TBarPllcorrQPSK belongs to the search controls and gets no handler here.
void DecoderSetup::Bind()
{
    for (widgets::TrackBar* bar : c_.LoopCoefficientBars())
        bar->OnChange = [this](QWidget*) { LoopBarChanged(); };
    c_.CorrelMantBar->OnChange = [this](QWidget*) { SetCorrelMant(); };
    c_.NBITER_NF_QPSK_56TBar->OnChange = [this](QWidget*) { NBITER_NF_QPSK_56TBarChange(); };
    c_.GAINLLR_NF_QPSK_56TBar->OnChange = [this](QWidget*) { GAINLLR_NF_QPSK_56TBarChange(); };
    c_.NBITER_NF_8PSK_56TBar->OnChange = [this](QWidget*) { NBITER_NF_8PSK_56TBarChange(); };
    c_.GAINLLR_NF_8PSK_56TBar->OnChange = [this](QWidget*) { GAINLLR_NF_8PSK_56TBarChange(); };
    // The carrier-loop corrections write the loop registers through the expert panels.
    for (widgets::TrackBar* bar : {c_.TBarPllcorrQPSK2, c_.TBarPllcorr8PSK, c_.TBarPllcorr16APSK, c_.TBarPllcorr32APSK})
        bar->OnChange = [this](QWidget*) { Run(view_.ChangeDerotatorConfig); };
}

void DecoderSetup::Memo(const std::string& line) const
{
    if (view_.memo)
        view_.memo(line);
}

bool DecoderSetup::Stv0910() const { return IsStv0910Kind(state_.NimKind); }

bool DecoderSetup::FecLed() const { return Ask(view_.lockLedOn, false, LockLed::Fec); }

// Both writes build on the one value read at the start. A register reading 0x01, pulsed with 0x80,
// gets 0x81 and then 0x01. A bit that was already set on entry ends cleared as well.
bool DecoderSetup::PulseBits(uint16_t address, uint8_t bits)
{
    uint8_t value = 0;
    return demod_.Read(address, value) && demod_.Write(address, value | bits) && WaitMicroseconds(SettleMicros) &&
           demod_.Write(address, value & static_cast<uint8_t>(~bits));
}

void DecoderSetup::WriteOrLog(uint16_t address, uint8_t value, const char* name)
{
    if (!demod_.Write(address, value))
        Memo(std::string(" problem writing ") + name);
}

// Into DVB-S2 and back ------------------------------------------------------------------------------

void DecoderSetup::SetLDPCmode()
{
    // The filter is closed before the resets. Item 0 opens it again below; with another selection
    // the stop list stays in force, because Activate_modcod_Single writes no list.
    Stop_modcod();
    // The stream output's reset pulsed (TSTRES0 bit 7), the MODCOD filter set, the delineator reset
    // pulsed (PDELCTRL1 bit 0), then the LDPC clocks run.
    if (!PulseBits(reg::TSTRES0, 0x80))
        return;
    if (search_.Select2ModRg->ItemIndex() == SelectBlind)
        Activate_modcod_Full();
    else
        Activate_modcod_Single();
    if (!PulseBits(demod_.PathRegister(reg::PDELCTRL1), 0x01))
        return;
    // The bits set are bits 0, 2 and 3 on the STV0910 and bit 2 on the others, the same ones
    // StopLDPCmode clears. The other bits go back as read, so a failed read must not be followed
    // by the write.
    uint8_t clocks = 0;
    if (!demod_.Read(reg::STOPCLK2, clocks) ||
        !demod_.Write(reg::STOPCLK2, clocks | (Stv0910() ? 0x0D : 0x04)) || !WaitMicroseconds(SettleMicros))
        return;
    demod_.Read(reg::STOPCLK2, clocks);
    WaitMicroseconds(SettleMicros);
}

// The masks are the complements of the bits SetLDPCmode sets, 0x0D with 0xF2 and 0x04 with 0xFB,
// and must change together with them. A register reading 0x4F becomes 0x42 on the STV0910 and 0x4B
// on the others.
void DecoderSetup::StopLDPCmode()
{
    Stop_modcod();
    uint8_t clocks = 0;
    if (demod_.Read(reg::STOPCLK2, clocks))
        demod_.Write(reg::STOPCLK2, clocks & (Stv0910() ? 0xF2 : 0xFB));
}

bool DecoderSetup::Stop_modcod() { return hw::WriteModcodList(demod_, StopModcodList); }

// A failed write returns before the wait and the read-back and leaves the list partly written;
// callers get no result to test.
void DecoderSetup::Activate_modcod_Full()
{
    if (Stv0910()) {
        if (!hw::WriteModcodList(demod_, FullModcodListStv0910))
            return;
    } else {
        // Each pair carries its own register index because the order is not ascending: index 0xA
        // is written before 8 and 9. Sorting the table would change the write order.
        for (const auto& [index, value] : FullModcodListStv0903)
            if (!demod_.WritePath(static_cast<uint16_t>(reg::MODCODLST0 + index), value))
                return;
    }
    // The list's fixed settling time: its registers read back as written at once, which tells nothing of
    // when the decoder works with it.
    if (WaitMicroseconds(ListMicros))
        getSTV0903FECvalues();
}

// Writes no list, so the filter stays as the caller left it; from SetLDPCmode that is the stop
// list. The wait matches that of the full list.
void DecoderSetup::Activate_modcod_Single()
{
    if (!WaitMicroseconds(ListMicros))
        return;
    Memo("demande de lecture fait par Activate Modcod_single");
    getSTV0903FECvalues();
}

// The values stay in locals; the visible outcome is the memo line when the MODCOD lists cannot be
// read. A failed puncture-rate read returns without a message and skips the lists.
void DecoderSetup::getSTV0903FECvalues()
{
    if (search_.Select2ModRg->ItemIndex() == SelectSoloFec)
        return;
    uint8_t rates = 0;
    if (!hw::ReadPunctureRates(demod_, rates))
        return;
    std::array<uint8_t, 16> lists{};
    if (DvbS2Mode(search_) && !hw::ReadModcodList(demod_, lists))
        Memo("problem reading fec DVBS2");
}

// What the decoder found ----------------------------------------------------------------------------

void DecoderSetup::AfficheFec()
{
    uint8_t code = 0;
    if (!hw::ReadDvbSCodeRate(demod_, code))
        return;
    // Stored before the LED is tested, so the state receives the rate that was read even without a
    // FEC lock.
    state_.DvbSCodeRate = code;
    if (!FecLed()) {
        ShowFecUnknown(search_, state_, view_.memo);
        return;
    }
    // Code 0 has no rate: its two digits would show as "0/0". Returning here also skips the C/N
    // lookup, which goes by the rate text.
    if (code == 0) {
        search_.FecTxt->setText("    ERR");
        return;
    }
    const std::string rate = DvbSRateText(code);
    search_.FecTxt->setText(QString::fromStdString(rate));
    ShowCnNeededOfRate(search_, state_, rate, view_.memo);
}

// The three parts have different conditions. Text and C/N need the FEC LED, the carrier-loop
// presets need just a long frame, and the bars are refreshed even when the MODCOD could not be
// read. In that last case the text and the stored MODCOD stay as they were.
void DecoderSetup::AfficheAndOptimiseModCod()
{
    uint8_t modcod = 0, frame = 0;
    std::string name;
    if (hw::ReadModcod(demod_, modcod, frame, name)) {
        state_.Modcod = modcod;
        state_.ModcodFrame = frame;
        frameType_ = frame;
        if (FecLed()) {
            // The text grows from left to right: name, frame suffix, roll-off. Frame type 1 with
            // roll-off "35" ends in "_LP35". When TMGOBS gives no roll-off, the text stops at the
            // suffix and state_.RollOff keeps its earlier value.
            std::string text = name + FrameSuffix(frame);
            uint8_t tmgobs = 0;
            if (demod_.ReadPath(reg::TMGOBS, tmgobs))
                if (const std::optional<RollOffFound> rollOff = RollOffOf(tmgobs)) {
                    text += rollOff->text;
                    state_.RollOff = rollOff->rollOff;
                }
            search_.FecTxt->setText(QString::fromStdString(text));
            // MODCOD 29 to 31 have no need: CnNeeded stays and the margin is not shown.
            const std::optional<double> needed = CnNeededOfModcod(modcod, state_.ModulationAdjustDb);
            // Readers of CnNeeded must test this flag first, since for MODCOD 29 to 31 the number
            // still belongs to an earlier MODCOD. For MODCOD 12, the first 8PSK one, the need
            // includes ModulationAdjustDb[1].
            state_.CnNeededKnown = needed.has_value();
            if (needed) {
                state_.CnNeeded = *needed;
                search_.CNneededTxt->setText(QString::fromStdString(CnNeededText(*needed)));
            }
        } else {
            ShowFecUnknown(search_, state_, view_.memo);
        }
        // Long frames: the carrier-loop corrections for the modulation found (each move writes the loop).
        uint8_t aclc = 0;
        // Frame types 0 and 1 are the long ones. For short frames the test fails first, so ACLC is
        // not even read and no bar is preset.
        if (frame < 2 && demod_.ReadPath(reg::ACLC, aclc)) {
            const LoopPresets p = LoopPresetsOf(modcod, state_.SymbolRate, aclc);
            SetIf(search_.TBarPllcorrQPSK, p.qpsk);
            SetIf(c_.TBarPllcorrQPSK2, p.qpsk2);
            SetIf(c_.TBarPllcorr8PSK, p.psk8);
            SetIf(c_.TBarPllcorr16APSK, p.apsk16);
            SetIf(c_.TBarPllcorr32APSK, p.apsk32);
        }
    }
    // Comes after the presets so that the bars end up showing the registers as the presets left
    // them.
    AfficheDelineatorStatus();
}

// The hidden bars -----------------------------------------------------------------------------------

void DecoderSetup::AfficheDelineatorStatus()
{
    // Until this is cleared, a moving loop-coefficient bar is merely noted by LoopBarChanged.
    // Writing at once would send registers built from bars that still hold old positions. The
    // correlation, iteration and gain bars are not held back: each has a register to itself, so
    // its handler can write immediately.
    readingBars_ = true;
    uint8_t v = 0;
    // The delineator's state, read for the record only.
    for (uint16_t status : {reg::PDELSTATUS1, reg::PDELSTATUS2, reg::DMDPLHSTAT, reg::PLHMODCOD, reg::DMDMODCOD,
                            reg::TMGOBS})
        demod_.ReadPath(status, v);
    demod_.Read(reg::BCHERR, v);

    // Two settings share the byte: 0x53 puts the unlock bar at 5 and the lock bar at 3, and
    // SetDVBS2LoopCoefs packs them back in the same order.
    if (demod_.ReadPath(reg::HYSTTHRESH, v)) {
        c_.DelinThreshUnlockbar->SetPosition(v >> 4);
        c_.DelinThreshLockbar->SetPosition(v & 0x0F);
    }
    if (demod_.ReadPath(reg::RTCS2, v)) {
        c_.RTCS2alphabar->SetPosition(v >> 4);
        c_.RTCS2betabar->SetPosition(v & 0x0F);
    }
    // Ties one register to the bars that show it. The address is complete, so path-relative
    // registers are resolved with PathRegister beforehand and the P2 ones go in as they are. A
    // null correction means that no carrier-loop bar follows this register.
    struct Coefficient {
        uint16_t address;
        widgets::TrackBar* mantissa;
        widgets::TrackBar* exponent;
        widgets::TrackBar* correction; // the ACLC registers' carrier-loop correction
    };
    const Coefficient single[] = {
        {demod_.PathRegister(reg::ACLC2S2Q), c_.ACLC2S2Qmbar, c_.ACLC2S2Qebar, c_.TBarPllcorrQPSK2},
        {demod_.PathRegister(reg::BCLC2S2Q), c_.BCLC2S2Qmbar, c_.BCLC2S2Qebar, nullptr},
        {demod_.PathRegister(reg::ACLC2S28), c_.ACLC2S28mbar, c_.ACLC2S28ebar, c_.TBarPllcorr8PSK},
        {demod_.PathRegister(reg::BCLC2S28), c_.BCLC2S28mbar, c_.BCLC2S28ebar, nullptr},
    };
    // Read and written on the STV0910 alone; SetDVBS2LoopCoefs makes the same distinction, so on
    // the other chips these bars never reach a register.
    const Coefficient dual[] = {
        {reg::P2_ACLCS2, c_.ACLCS2mbar, c_.ACLCS2ebar, nullptr},
        {reg::P2_BCLCS2, c_.BCLCS2mbar, c_.BCLCS2ebar, nullptr},
        {reg::P2_ACLC2S216A, c_.ACLC2S216Ambar, c_.ACLC2S216Aebar, c_.TBarPllcorr16APSK},
        {reg::P2_BCLC2S216A, c_.BCLC2S216Ambar, c_.BCLC2S216Aebar, nullptr},
        {reg::P2_ACLC2S232A, c_.ACLC2S232Ambar, c_.ACLC2S232Aebar, c_.TBarPllcorr32APSK},
        {reg::P2_BCLC2S232A, c_.BCLC2S232Ambar, c_.BCLC2S232Aebar, nullptr},
    };
    // The mask 3 keeps bits 5-4, which drops the bit 7 that BCLC registers carry. 0x97 shows as 1
    // and 7, and BclcValue(1, 7) gives 0x97 again. A failed read leaves the bars of that register
    // where they were.
    auto show = [&](const Coefficient& k) {
        if (!demod_.Read(k.address, v))
            return;
        k.mantissa->SetPosition((v >> 4) & 3);
        k.exponent->SetPosition(v & 0x0F);
        if (k.correction)
            k.correction->SetPosition(v & 0x0F);
    };
    for (const Coefficient& k : single)
        show(k);
    if (Stv0910())
        for (const Coefficient& k : dual)
            show(k);

    if (demod_.ReadPath(reg::CORRELMANT, v))
        c_.CorrelMantBar->SetPosition(v);
    // The iteration registers differ between the chips, while both gain registers have one address
    // for all of them. The NBITER handlers must choose the same way, or a value would return to
    // another register than it came from.
    const bool dual910 = Stv0910();
    if (demod_.Read(dual910 ? reg::P2_NBITER_NF9 : reg::NBITER_NF9, v))
        c_.NBITER_NF_QPSK_56TBar->SetPosition(v);
    else
        Memo(dual910 ? " problem readinge CSTV0910_P2_NBITER_NF9" : " problem reading CSTV0903_NBITER_NF9");
    if (demod_.Read(reg::GAINLLR_NF9, v))
        c_.GAINLLR_NF_QPSK_56TBar->SetPosition(v);
    if (demod_.Read(dual910 ? reg::P2_NBITER_NF15 : reg::NBITER_NF15, v))
        c_.NBITER_NF_8PSK_56TBar->SetPosition(v);
    else
        Memo(dual910 ? " problem reading CSTV0910_P2_NBITER_NF15" : " problem reading CSTV0903_NBITER_NF15");
    if (demod_.Read(reg::GAINLLR_NF15, v))
        c_.GAINLLR_NF_8PSK_56TBar->SetPosition(v);
    // Cleared before the write-back, so a bar moved from now on is written directly again.
    readingBars_ = false;

    // The loop coefficients that moved go back to the chip once, from bars that all hold what was read.
    if (loopBarsMoved_) {
        // Reset before the write, because SetDVBS2LoopCoefs calls this method again and that pass
        // may note new moves. writingBack_ lets the inner pass read the bars but not write a
        // further time, so a register that reads back differently from what was written cannot
        // cause endless recursion.
        loopBarsMoved_ = false;
        if (!writingBack_) {
            writingBack_ = true;
            SetDVBS2LoopCoefs();
            writingBack_ = false;
        }
    }
}

// The guard is tested first: a move made while a display fills its controls is neither written nor
// remembered for later.
void DecoderSetup::LoopBarChanged()
{
    if (!Writing())
        return;
    if (readingBars_)
        loopBarsMoved_ = true;
    else
        SetDVBS2LoopCoefs();
}

// Moving one bar rewrites the whole set, six registers and six more on the STV0910, so all the
// bars must hold valid positions by then. There is no guard test here; LoopBarChanged makes it,
// and a direct call writes regardless.
void DecoderSetup::SetDVBS2LoopCoefs()
{
    // high x 16 + low; the BCLC registers also set bit 7.
    const auto aclc = [](const widgets::TrackBar* m, const widgets::TrackBar* e) {
        // Mantissa 2 and exponent 9 give 0x29. HYSTTHRESH and RTCS2 use the same packing, with the
        // unlock and alpha bars as the high half.
        return AclcValue(m->Position(), e->Position());
    };
    const auto bclc = [](const widgets::TrackBar* m, const widgets::TrackBar* e) {
        // Mantissa 2 and exponent 9 give 0xA9, the ACLC value with bit 7 added.
        return BclcValue(m->Position(), e->Position());
    };
    WriteOrLog(demod_.PathRegister(reg::HYSTTHRESH), aclc(c_.DelinThreshUnlockbar, c_.DelinThreshLockbar),
               "HYSTTHRESH");
    WriteOrLog(demod_.PathRegister(reg::RTCS2), aclc(c_.RTCS2alphabar, c_.RTCS2betabar), "RTCS2");
    WriteOrLog(demod_.PathRegister(reg::ACLC2S2Q), aclc(c_.ACLC2S2Qmbar, c_.ACLC2S2Qebar), "ACLC2S2Q");
    WriteOrLog(demod_.PathRegister(reg::BCLC2S2Q), bclc(c_.BCLC2S2Qmbar, c_.BCLC2S2Qebar), "BCLC2S2Q");
    WriteOrLog(demod_.PathRegister(reg::ACLC2S28), aclc(c_.ACLC2S28mbar, c_.ACLC2S28ebar), "ACLC2S28");
    WriteOrLog(demod_.PathRegister(reg::BCLC2S28), bclc(c_.BCLC2S28mbar, c_.BCLC2S28ebar), "BCLC2S28");
    if (Stv0910()) {
        WriteOrLog(reg::P2_ACLCS2, aclc(c_.ACLCS2mbar, c_.ACLCS2ebar), "ACLCS2");
        WriteOrLog(reg::P2_BCLCS2, bclc(c_.BCLCS2mbar, c_.BCLCS2ebar), "BCLCS2");
        WriteOrLog(reg::P2_ACLC2S216A, aclc(c_.ACLC2S216Ambar, c_.ACLC2S216Aebar), "ACLC2S216A");
        WriteOrLog(reg::P2_BCLC2S216A, bclc(c_.BCLC2S216Ambar, c_.BCLC2S216Aebar), "BCLC2S216A");
        WriteOrLog(reg::P2_ACLC2S232A, aclc(c_.ACLC2S232Ambar, c_.ACLC2S232Aebar), "ACLC2S232A");
        WriteOrLog(reg::P2_BCLC2S232A, bclc(c_.BCLC2S232Ambar, c_.BCLC2S232Aebar), "BCLC2S232A");
    }
    // Reads the registers back, so the bars show what the chip holds even where a write failed.
    AfficheDelineatorStatus();
}

// The bar stands for the whole byte, so no other bar has to be read first and no read-back
// follows.
void DecoderSetup::SetCorrelMant()
{
    if (!Writing())
        return;
    WriteOrLog(demod_.PathRegister(reg::CORRELMANT), static_cast<uint8_t>(c_.CorrelMantBar->Position()), "CORRELMANT");
}

// The gain register is the same on all the chips, so unlike the iteration handlers this one makes
// no choice by module.
void DecoderSetup::GAINLLR_NF_QPSK_56TBarChange()
{
    if (!Writing())
        return;
    WriteOrLog(reg::GAINLLR_NF9, static_cast<uint8_t>(c_.GAINLLR_NF_QPSK_56TBar->Position()), "CSTV0910_GAINLLR_NF9");
}

void DecoderSetup::GAINLLR_NF_8PSK_56TBarChange()
{
    if (!Writing())
        return;
    WriteOrLog(reg::GAINLLR_NF15, static_cast<uint8_t>(c_.GAINLLR_NF_8PSK_56TBar->Position()), "CSTV0910_GAINLLR_NF15");
}

// The iterations go back to the register they were read from: the STV0910's own on its modules, the
// STV0903/STV0913's on the others.
void DecoderSetup::NBITER_NF_QPSK_56TBarChange()
{
    if (!Writing())
        return;
    WriteOrLog(Stv0910() ? reg::P2_NBITER_NF9 : reg::NBITER_NF9,
               static_cast<uint8_t>(c_.NBITER_NF_QPSK_56TBar->Position()), "CSTV0910_P2_NBITER_NF9");
}

// Uses the same choice of register as the read in AfficheDelineatorStatus; the two must stay in
// step.
void DecoderSetup::NBITER_NF_8PSK_56TBarChange()
{
    if (!Writing())
        return;
    WriteOrLog(Stv0910() ? reg::P2_NBITER_NF15 : reg::NBITER_NF15,
               static_cast<uint8_t>(c_.NBITER_NF_8PSK_56TBar->Position()), "CSTV0910_P2_NBITER_NF15");
}

} // namespace ondrel::frontend
