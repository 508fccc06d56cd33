/*
 * Identifies the fitted module by reading identity registers at up to four bus addresses, then
 * programs its demodulator and stream output. DetectDemodulateur has to run first: through Take it
 * stores the module kind in the receiver state and the address, crystal and path offset in the
 * demodulator object. The tuner probe and InitDemod then choose their work by that stored kind.
 * Failures are logged through the window's memo, and just the detection and the stream reset also
 * return a result.
 */
#include "front_end_init.h"

#include "hardware/clock.h"
#include "hardware/demod_registers.h"
#include "hardware/demod_signal.h"
#include "hardware/regmaps/init_sequences.h"

#include <cstdio>
#include <utility>

namespace ondrel::frontend {

using namespace hw::demodreg;

namespace {

constexpr uint32_t probePauseMicros = 5'000;
constexpr uint32_t resetSettleMicros = 10'000;
constexpr uint32_t tsResetSettleMicros = 50'000;
constexpr uint8_t writeTestValue = 0xFF;

// The identity byte holds two fields: 0x51 is logged as chip_ident($5), release($1).
std::string IdentityLine(const char* lead, uint8_t v)
{
    char line[96];
    std::snprintf(line, sizeof line, "%s : chip_ident($%x), release($%x).", lead, v >> 4, v & 0x0F);
    return line;
}

} // namespace

// The demodulator and the state are kept by reference and must outlive this object; the hooks are
// moved in and owned.
FrontEndInit::FrontEndInit(hw::Demod& demod, receiver::ReceiverState& state, FrontEndView view, TunerProbe probeTuner)
    : demod_(demod), state_(state), view_(std::move(view)), probeTuner_(std::move(probeTuner))
{
}

void FrontEndInit::Memo(const std::string& line) const
{
    // Calling an empty std::function throws, so a hook that was not supplied is skipped.
    if (view_.memo)
        view_.memo(line);
}

void FrontEndInit::InitLed()
{
    if (view_.clearLockLeds)
        view_.clearLockLeds();
}

uint8_t FrontEndInit::ProbeIdentity(uint8_t address)
{
    // A chip that does not answer reads as 0, like one that answers 0.
    uint8_t v = 0;
    // Whatever a failed read left in v is discarded, so it cannot be mistaken for an identity.
    if (!demod_.ReadDemodRegister(address, MID, v))
        v = 0;
    return v;
}

// Overwrites the whole module description, so the last call wins. The state and the demodulator
// object are set together because later steps read the kind from one and the address from the
// other.
void FrontEndInit::Take(const NimKindRow& row)
{
    state_.NimKind = row.kind;
    demod_.DemodI2cAddress = row.demodAddress;
    demod_.DemodCrystal = row.crystal;
    demod_.DemodPathOffset = row.pathOffset;
    state_.TuningRangeMin = row.tuningMinKhz;
    state_.TuningRangeMax = row.tuningMaxKhz;
    state_.MinSymbolRate = row.minSymbolRate;
    if (view_.setBandWidthMaximum)
        view_.setBandWidthMaximum(row.bandWidthMaximum);
}

void FrontEndInit::NotSupported(uint8_t identity)
{
    char line[80];
    std::snprintf(line, sizeof line, "Demodulator not supported, identity $%x: not used", identity);
    Memo(line);
}

// Nothing is stored unless the identity matches, so a false result leaves a module taken earlier
// in place. The kind must be one NimKindRowFor has a row for, because its result is dereferenced
// directly.
bool FrontEndInit::ProbeModule(uint8_t address, const char* chip, uint8_t identity, uint8_t kind)
{
    const uint8_t v = ProbeIdentity(address);
    if (v == 0) {
        Memo(std::string(chip) + " not found, we got value :");
        return false;
    }
    if (v != identity) {
        NotSupported(v);
        return false;
    }
    Memo(IdentityLine((std::string(chip) + " Identification correct").c_str(), v));
    Take(*NimKindRowFor(kind));
    return true;
}

// The order of the probes sets their priority. With an STV0913 at 0xD0 and nothing at 0xD2, kind 2
// is taken and 0xD4 and 0xD6 are not probed; an STV0910 at 0xD2 would replace it with kind 5. A
// false result does not mean the state is unchanged, as a module may have been taken before a wait
// or the write test failed.
bool FrontEndInit::DetectDemodulateur()
{
    Memo(std::string(13, ' ') + "------ NIM and Demodulator detection  ------");
    bool found = false;

    // 0xD0: the single-chip modules, told apart by their identity.
    if (const uint8_t v = ProbeIdentity(0xD0); v != 0) {
        Memo(IdentityLine("Demodulator Identification", v));
        if (v == Stv0903Identity) {
            Memo("Demodulator found: STV0903");
            Take(*NimKindRowFor(1));
            found = true;
        } else if (v == Stv0913Identity) {
            Memo("Demodulator found: STV0913");
            Take(*NimKindRowFor(2));
            found = true;
        } else {
            // An unknown identity leaves found false, so the remaining addresses are still tried.
            NotSupported(v);
        }
    } else {
        Memo("Demodulator chip not found, we got value :");
    }
    if (!WaitMicroseconds(probePauseMicros))
        return false;

    // 0xD2 always: a module answering there as well is the STV0910 module.
    if (ProbeModule(0xD2, "STV0910", Stv0910Identity, 5))
        found = true;
    if (!WaitMicroseconds(probePauseMicros))
        return false;

    // Tried just when neither 0xD0 nor 0xD2 gave a module, so it cannot replace one; the pause
    // that follows runs either way.
    if (!found)
        found = ProbeModule(0xD4, "STV0903", Stv0903Identity, 3);
    if (!WaitMicroseconds(probePauseMicros))
        return false;

    if (!found)
        found = ProbeModule(0xD6, "STV0910", Stv0910Identity, 7);
    if (!WaitMicroseconds(probePauseMicros))
        return false;

    // The reset's own result is not needed: the write test below shows whether the chip answers.
    (void)demod_.PulseFrontEndReset();
    // The chip gets time to come out of the reset before the write test addresses it. The reset is
    // pulsed even when no module was found.
    if (!WaitMicroseconds(resetSettleMicros))
        return false;

    // Only a demodulator that answered is written to (never the general-call address 0).
    return found && WriteTest();
}

// Relies on the address Take has stored. The test value stays in VTH34 afterwards, and the value
// read back is logged in decimal, unlike the identities.
bool FrontEndInit::WriteTest()
{
    if (!demod_.Write(VTH34, writeTestValue)) {
        Memo("Write_register function failure");
        return false;
    }
    uint8_t v = 0;
    if (!demod_.Read(VTH34, v)) {
        Memo("Read_register function failure");
        return false;
    }
    if (v != writeTestValue) {
        Memo("writing test failed: " + std::to_string(v));
        return false;
    }
    Memo("writing test OK:" + std::to_string(v));
    return true;
}

void FrontEndInit::detectsynthetiseur()
{
    Memo(std::string(17, ' ') + "------ Synthesizer detection ------");
    const uint8_t kind = state_.NimKind;
    // A missing probe hook gives 0xFF, the same value as a tuner that does not answer, so both are
    // logged as not found. The outcome is not stored or returned.
    const auto probe = [&](uint8_t address) { return probeTuner_ ? probeTuner_(kind, address) : uint8_t{0xFF}; };
    const uint8_t v = probe(0xC0);
    Memo(v == 0xFF ? std::string("Synthesizer not found : error ")
                   : "Synthesizer found by reading in  a register " + std::to_string(v));
    if (kind == 7) {
        const uint8_t second = probe(0xC6);
        Memo(second == 0xFF ? std::string("2nd Synthesizer not found : error ")
                            : "2nd Synthesizer found by reading in  a register " + std::to_string(second));
    }
}

// Kinds are grouped by demodulator chip, each with its own register sequence. A failed sequence is
// logged but does not stop the writes that follow it.
void FrontEndInit::InitDemod()
{
    Memo("initializing STV0903STV/0913/0910");
    const hw::DemodRegisterRunWriter write = demod_.RunWriter();
    const uint8_t address = demod_.DemodI2cAddress;
    switch (state_.NimKind) {
    case 2: {
        Memo(hw::InitStv0913Registers(write, address) ? "STV0913 init OK" : "STV0913 init ERROR");
        // Whatever the sequence gave, these follow; the first one that fails ends the initialisation.
        const std::pair<uint16_t, uint8_t> after[] = {{GENCFG, 0x14}, {I2CRPT, 0x34},    {SYNTCTRL, 0x02},
                                                      {OUTCFG, 0x00}, {TMGTHRISE, 0x1E}, {CAR3CFG, 0x02},
                                                      {TSTRES0, 0x80}, {TSTRES0, 0x00}};
        // The array order matters: TSTRES0 appears twice at the end, first 0x80 and then 0x00, so
        // the register is left at 0. A failure returns at once and skips the rest.
        for (const auto& [reg, value] : after) {
            if (!demod_.Write(reg, value)) {
                char line[64];
                std::snprintf(line, sizeof line, "STV0913 init ERROR at register $%04X", reg);
                Memo(line);
                return;
            }
        }
        break;
    }
    case 1:
    case 3:
    case 4:
        Memo(hw::InitStv0903Registers(write, address) ? "STV0903 init OK" : "STV0903 init ERROR");
        break;
    case 5:
    case 6:
    case 7:
        Memo(hw::InitStv0910Registers(write, address) ? "STV0910 init OK" : "STV0910 init ERROR");
        // Path 1 is not used: its demodulator is stopped.
        if (!demod_.Write(DMDISTATE, 0x1F))
            Memo("2d Demod not in reset mode");
        break;
    // A kind outside 1 to 7, such as one never set by the detection, gets no register writes.
    default:
        break;
    }
}

void FrontEndInit::InitSTV0903TS()
{
    // Without the hook the error bit counts as on, giving TSCFGH 0x80; item 1 gives 0x82.
    const bool errorBitOn = !view_.tsErrorBitItem || view_.tsErrorBitItem() == 0;
    // The chain stops at the first failed access. The reset must come last because it reads TSCFGH
    // back and keeps the configuration just written.
    const bool ok = demod_.WritePath(TSCFGM, 0x00) && demod_.WritePath(TSCFGH, errorBitOn ? 0x80 : 0x82) &&
                    demod_.WritePath(TSSTATEM, 0xB0) && ResetSTV0903Hardware();
    if (!ok) {
        Memo("TS output init ERROR");
        return;
    }
    (void)WaitMicroseconds(tsResetSettleMicros); // the last step: an imprecise wait only lasts longer
}

bool FrontEndInit::ResetSTV0903Hardware()
{
    uint8_t v = 0;
    if (!demod_.ReadPath(TSCFGH, v))
        return false;
    // Bit 0 is written low, high and low again, so the pulse has a rising edge even if the bit was
    // already set, and the other bits are preserved: 0x82 gives 0x82, 0x83, 0x82. If the last
    // write fails, the bit may stay set.
    const uint8_t low = static_cast<uint8_t>(v & ~0x01);
    return demod_.WritePath(TSCFGH, low) && demod_.WritePath(TSCFGH, low | 0x01) && demod_.WritePath(TSCFGH, low);
}

void FrontEndInit::EcritSTV0903TunerFreq1255MhzBW10Mhz()
{
    if (!hw::WriteTunerControllerFrequency(demod_, 1255, 10))
        Memo(" problem writing freq in STV0903");
}

} // namespace ondrel::frontend
