/*
 * Finds the demodulator on the I2C bus, tests that it can be written, and initialises it and the
 * tuners behind it. The steps share CheckState and demod_: detection stores the address, crystal
 * and NimKind, and the later steps choose their branch by that kind, so detection has to come
 * first. InitTuners calls detectLNA, which can change kind 5 to 6 and with it the module name
 * shown. Results go to the log and the lamps.
 */
#include "front_end_check.h"

#include "hardware/clock.h"
#include "hardware/regmaps/init_sequences.h"
#include "hardware/tuners/tuners.h"
#include "widgets/image_led.h"

#include <QLabel>

#include <cstdio>
#include <string>

namespace ondrel::ondrelcheck {
namespace {

constexpr uint16_t ChipIdentity = 0xF100;
constexpr uint16_t Vth34 = 0xF536;
constexpr uint8_t SecondTunerAddress = 0xC6;
constexpr uint8_t LnaAddress = 0xC8;
constexpr uint8_t SecondLnaAddress = 0xCE;

std::string IdentityLine(const char* lead, uint8_t value)
{
    char line[96];
    // The high four bits are the chip and the low four the release: 0x51 prints as chip_ident($5),
    // release($1).
    std::snprintf(line, sizeof line, "%s : chip_ident($%x), release($%x).", lead, value >> 4, value & 0x0F);
    return line;
}

} // namespace

// A failed read gives 0, so a caller that looks only for a nonzero identity need not test `read`.
// The 0xD0 probe does test it, to tell a failed read from a chip that returned 0.
uint8_t FrontEndCheck::Identity(uint8_t address, bool& read)
{
    uint8_t value = 0;
    read = demod_.ReadDemodRegister(address, ChipIdentity, value);
    return read ? value : 0;
}

// Sets everything that depends on the chosen chip together. A later call replaces an earlier
// choice, which is how the chip at 0xD2 takes precedence.
void FrontEndCheck::TakeDemod(uint8_t address, uint8_t kind, uint32_t crystal, uint16_t pathOffset)
{
    demod_.DemodI2cAddress = address;
    state_.NimKind = kind;
    demod_.DemodCrystal = crystal;
    demod_.DemodPathOffset = pathOffset;
}

// Tries 0xD0 and then 0xD2 even if the first answered, but 0xD4 and 0xD6 only while nothing has
// been found. The write test has the last word on the result.
bool FrontEndCheck::DetectDemodulateur()
{
    io_.memo("------ NIM and Demodulator detection  ------");
    bool found = false;
    bool read = false;

    // 0xD0: the STV0903 or STV0913 of the older modules.
    uint8_t value = Identity(0xD0, read);
    if (read && value != 0) {
        io_.memo(IdentityLine("Demodulator Identification", value));
        if (value == 0x20) {
            io_.memo("Demodulator found: STV0903");
            state_.NimKind = 1;
        } else if (value == 0x51) {
            io_.memo("Demodulator found: STV0913");
            state_.NimKind = 2;
        }
        TakeDemod(0xD0, state_.NimKind, 16'000'000, 0);
        found = true;
    } else if (read) {
        io_.memo("Demodulator chip not found, we got value :");
    }
    // A pause of 5 ms separates the probes. If the wait fails, detection ends with what it has so
    // far and the write test is skipped.
    if (!WaitMicroseconds(5000))
        return found;

    // 0xD2: an STV0910 here wins over a chip found at 0xD0.
    value = Identity(0xD2, read);
    if (value != 0) {
        io_.memo(IdentityLine("STV0910 Identification correct", value));
        TakeDemod(0xD2, 5, 30'000'000, hw::Stv0910Path2Offset);
        found = true;
    } else {
        io_.memo("STV0910 not found, we got value :");
    }
    if (!WaitMicroseconds(5000))
        return found;

    if (!found) {
        value = Identity(0xD4, read);
        if (value != 0) {
            io_.memo(IdentityLine("STV0903 Identification correct", value));
            TakeDemod(0xD4, 3, 27'000'000, 0);
            found = true;
        } else {
            io_.memo("STV0903 not found, we got value :");
        }
    }
    if (!WaitMicroseconds(5000))
        return found;

    if (!found) {
        value = Identity(0xD6, read);
        if (value != 0) {
            io_.memo(IdentityLine("STV0910 Identification correct", value));
            TakeDemod(0xD6, 7, 30'000'000, hw::Stv0910Path2Offset);
            found = true;
        } else {
            io_.memo("STV0910 not found, we got value :");
        }
    }
    if (!WaitMicroseconds(5000))
        return found;
    return WriteTest(found);
}

bool FrontEndCheck::WriteTest(bool found)
{
    // Without an answering demodulator there is no chip to write to (its address would still be 0).
    if (!found || demod_.DemodI2cAddress == 0) {
        io_.memo("No NIM detected");
        c_.NimNameTxt->setText("NO NIM");
        return false;
    }
    demod_.PulseFrontEndReset();
    // An imprecise clock only makes the pause longer.
    (void)WaitMicroseconds(10'000);
    // From here only a failed write or a different value read back turns a found module into a
    // failure: reading 0x7F logs "writing test failed: 127" and returns false.
    if (!demod_.Write(Vth34, 0xFF)) {
        io_.memo("Write_register function failure");
        return false;
    }
    uint8_t value = 0;
    if (!demod_.Read(Vth34, value))
        return found;
    if (value != 0xFF) {
        io_.memo("writing test failed: " + std::to_string(value));
        return false;
    }
    io_.memo("writing test OK:" + std::to_string(value));
    return found;
}

void FrontEndCheck::ShowModule()
{
    // Lit in advance and turned back to red for kind 0. Kind 7 writes nothing here; its name is
    // set by InitTuners.
    Green(c_.Led4);
    const auto show = [this](const char* line, const char* name) {
        io_.memo(line);
        c_.NimNameTxt->setText(name);
    };
    switch (state_.NimKind) {
    case 0:
        show("No NIM detected", "NO NIM");
        Red(c_.Led4);
        break;
    case 1: show("Sharp or Samsung NIM detected", "SHARP/Samsung"); break;
    case 2: show("Serit SP2243 NIM detected", "SERIT"); break;
    case 3: show("Eardatek NIM detected", "EARDATEK"); break;
    case 5: show("SeritPro NIM detected", "SERITpro"); break;
    default: break;
    }
}

void FrontEndCheck::InitDemod()
{
    const auto init = [this](const char* chip, std::span<const hw::RegisterWrite> sequence,
                             std::span<const hw::RegisterOverride> overrides) {
        io_.memo(std::string("initializing ") + chip);
        // The OK line appears only when the sequence writer reports success; otherwise the log
        // stops at "initializing" and the check goes on.
        if (hw::WriteRegisterSequence(sequence, demod_.Writer(), demod_.DemodI2cAddress, overrides))
            io_.memo(std::string(chip) + " init OK");
    };
    // Kinds 1 and 3 share the STV0903 tables, and 5 and 7 those of the STV0910.
    switch (state_.NimKind) {
    case 2: init("STV0913", hw::Stv0913InitSequence(), hw::Stv0913CheckerOverrides()); break;
    case 1:
    case 3: init("STV0903", hw::Stv0903InitSequence(), hw::Stv0903CheckerOverrides()); break;
    case 5:
    case 7: init("STV0910", hw::Stv0910InitSequence(), hw::Stv0910CheckerOverrides()); break;
    default: break;
    }
}

void FrontEndCheck::DetectSynthetiseur()
{
    io_.memo("------ Synthesizer detection ------");
    const hw::TunerBus bus{master_.i2c, demod_.DemodI2cAddress};
    const uint8_t value = hw::ProbeTuner(bus, state_.NimKind, state_.TunerI2cAddress);
    // 0xFF is taken as no answer. Any other value counts as found, so 0x2A is logged as $2a.
    if (value == 0xFF)
        io_.memo("Synthesizer not found : error ");
    else
        io_.memo("Synthesizer found, value: $" + Hex(value) + " ");
    // Kind 7 has a second tuner at a fixed address. Its value is logged in decimal, so 0x2A
    // appears here as 42.
    if (state_.NimKind == 7) {
        const uint8_t second = hw::ProbeTuner(bus, 7, SecondTunerAddress);
        if (second == 0xFF)
            io_.memo("2nd Synthesizer not found : error ");
        else
            io_.memo("2nd Synthesizer found by reading in  a register " + std::to_string(second));
    }
}

void FrontEndCheck::detectLNA()
{
    io_.memo("------ LNA booster detection ------");
    const hw::TunerBus bus{master_.i2c, demod_.DemodI2cAddress};
    const uint8_t value = hw::ProbeLna(bus, state_.NimKind, LnaAddress);
    if (value == 0xFF) {
        io_.memo("LNA not found ");
    } else {
        io_.memo("LNA found by reading in register0 the value : " + std::to_string(value));
        // An LNA is what separates kind 6 from kind 5. The test below reads the updated kind, so
        // the second LNA is probed in the same call.
        if (state_.NimKind == 5)
            state_.NimKind = 6;
    }
    if (state_.NimKind == 6) {
        const uint8_t second = hw::ProbeLna(bus, 6, SecondLnaAddress);
        if (second == 0xFF)
            io_.memo("2nd LNA not found ");
        else
            io_.memo("2nd LNA found by reading in register0 the value: " + std::to_string(second));
    }
}

void FrontEndCheck::InitTuners()
{
    const hw::TunerBus bus{master_.i2c, demod_.DemodI2cAddress};
    const uint8_t address = state_.TunerI2cAddress;
    // Runs one tuner routine and logs its line only on success; the result lets the caller decide
    // about the lamp.
    const auto init = [&](bool (*routine)(const hw::TunerBus&, uint8_t), uint8_t at, const char* line) {
        if (!routine(bus, at))
            return false;
        io_.memo(line);
        return true;
    };
    switch (state_.NimKind) {
    case 1:
        if (init(hw::InitStv6110, address, "STV06110 init OK"))
            Green(c_.Led5);
        break;
    case 2:
        if (init(hw::InitStv6111, address, "STV06111 init OK"))
            Green(c_.Led5);
        break;
    case 3:
        if (init(hw::InitStb6100, address, "STB06100 init OK"))
            Green(c_.Led5);
        break;
    case 5:
        if (init(hw::InitStv6120, address, "STV6120 init OK")) {
            Green(c_.Led5);
            // This name stands unless detectLNA finds an amplifier and raises the kind to 6.
            c_.NimNameTxt->setText("FTS-4335");
            detectLNA();
        }
        break;
    default: break;
    }
    // Tested after the switch because detectLNA may just have changed the kind, in which case this
    // replaces the FTS-4335 set above.
    if (state_.NimKind == 6)
        c_.NimNameTxt->setText("FTS-4334");
    if (state_.NimKind == 7) {
        // The same routine sets up both tuners, the first at the address held in the state and the
        // second at SecondTunerAddress, each with its own log line.
        init(hw::InitStv6111, address, "STV6111A init OK");
        if (init(hw::InitStv6111, SecondTunerAddress, "STV6111B init OK"))
            Green(c_.Led5);
        c_.NimNameTxt->setText("FTS-4339");
    }
}

} // namespace ondrel::ondrelcheck
