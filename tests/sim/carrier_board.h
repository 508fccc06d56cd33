#pragma once
// A simulated board with carriers on its inputs, set up in virtual time through the receiver's own
// register, tuner and GPIO routines the way a tuning does it: the demodulator's initial sequence and
// clock plan, the tuner tuned and its filter set, symbol rate, search modes, LNB supply, tone, and the
// search started with 0x1F and a start code.
#include "frontend/started_front_end.h"

#include "hardware/demod_clock_plan.h"
#include "hardware/demod_rates.h"
#include "hardware/demod_status.h"
#include "hardware/gpio.h"
#include "hardware/regmaps/init_sequences.h"
#include "hardware/tuners/tuners.h"
#include "sim/carrier_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ondrel::testing {

struct CarrierBoard : StartedFrontEnd {
    // The default board with a module of `kind` and these carriers on bridge 0.
    static sim::Scenario With(int kind, std::vector<sim::CarrierSetup> carriers)
    {
        sim::Scenario s = BoardWith(Kind(kind));
        s.bridges[0].carriers = std::move(carriers);
        return s;
    }

    CarrierBoard(int nimKind, std::vector<sim::CarrierSetup> carriers)
        : CarrierBoard(nimKind, With(nimKind, std::move(carriers)))
    {
    }

    // A module of `kind` on the board of `scenario`.
    CarrierBoard(int nimKind, const sim::Scenario& scenario) : StartedFrontEnd(scenario), kind(nimKind)
    {
        sim::DemodChip chip{};
        sim::DemodulatorOfKind(kind, chip, demod->DemodI2cAddress);
        dual = kind >= 5;
        demod->DemodPathOffset = dual ? hw::Stv0910Path2Offset : 0;
        bus.demodAddress = demod->DemodI2cAddress;
        const auto write = demod->Writer();
        const bool initialised = dual ? hw::InitStv0910Registers(write, demod->DemodI2cAddress)
                                 : kind == 2 ? hw::InitStv0913Registers(write, demod->DemodI2cAddress)
                                             : hw::InitStv0903Registers(write, demod->DemodI2cAddress);
        EXPECT_TRUE(initialised);
        EXPECT_TRUE(dual ? hw::SwitchLowSrClockStv0910(*demod, static_cast<uint8_t>(kind), false)
                         : hw::SwitchLowSrClockStv0903(*demod, static_cast<uint8_t>(kind), false));
        if (!dual)
            demod->Stv0910MasterClock = demod->DemodMasterClock;
    }

    sim::CarrierModel& model() { return *frontEnd().carrier; }

    // The tuner of the input (kind 7: its own tuner) at `khz`, its low-pass filter at `filterMhz`.
    bool tune(uint32_t khz, char input = 'A', int filterMhz = 10)
    {
        uint32_t set = 0;
        int setMhz = 0;
        const uint8_t tuner = kind == 7 && input == 'B' ? 0xC6 : 0xC0;
        switch (kind) {
        case 1:
        case 4: return hw::TuneStv6110(bus, tuner, khz, set) && hw::WriteStv6110Bandwidth(bus, tuner, filterMhz, setMhz);
        case 2: return hw::TuneStv6111(bus, tuner, khz, set) && hw::WriteStv6111Bandwidth(bus, tuner, filterMhz, setMhz);
        case 3: return hw::TuneStb6100(bus, tuner, khz, set) && hw::WriteStb6100Bandwidth(bus, tuner, filterMhz, setMhz);
        case 7:
            return hw::TuneDualStv6111(bus, tuner, khz, set) && hw::WriteStv6111Bandwidth(bus, tuner, filterMhz, setMhz);
        default:
            // The STV6120's input switch of tuner 1 (register 9 bits 1-0: 1 input A, 2 input B).
            return hw::WriteTuner(bus, 0xD2, tuner, 9, input == 'B' ? 0xF6 : 0xF5) &&
                   hw::TuneStv6120(bus, tuner, khz, set) && hw::WriteStv6120Bandwidth(bus, tuner, filterMhz, setMhz);
        }
    }

    // Symbol rate and its search window (2 % either side), and the standards searched (DMDCFGMD with the
    // symbol-rate scan, the carrier scan and range bits 01).
    bool symbolRate(uint32_t rate, bool s2 = true, bool s = true)
    {
        uint32_t value = 0;
        const bool written = dual ? hw::WriteSymbolRatePath2(*demod, rate / 1000, 2, value)
                                  : hw::WriteSymbolRate(*demod, rate / 1000, false, value);
        return written && demod->WritePath(0xF414, static_cast<uint8_t>(0x19 | (s2 ? 0x80 : 0) | (s ? 0x40 : 0))) &&
               hw::WritePunctureRates(*demod, 0x7F);
    }

    // LNB supply (0, 13, 18 V) and tone of an input, as the receiver's LNB and 22 kHz handlers set them.
    bool lnb(char input, int volts, bool tone)
    {
        const bool supply =
            input == 'A' ? master->gpio.SetHighGpioBits(volts == 0 ? 0x01 : volts == 13 ? 0x11 : 0x91, false, true)
                         : master->gpio.SetLowGpioHighNibble(volts == 0 ? 0x00 : volts == 13 ? 0x20 : 0x30);
        const uint16_t toneRegister = dual ? (input == 'A' ? 0xF742 : 0xF702) : 0xF1A0;
        const uint16_t reg = kind == 2 ? 0xF702 : toneRegister;
        return supply && demod->Write(reg, tone ? 0 : 2);
    }

    bool search(uint8_t code = 0x15) { return hw::WriteDemodSearchMode(*demod, code); }

    // Board time moves on by the search, FEC and stream lock of a carrier at `rate`, with a margin.
    void waitForLock(uint32_t rate) { clock.advance(10'000 + static_cast<int64_t>(70'000 * 1e6 / rate)); }

    hw::DemodStatus status()
    {
        hw::DemodStatus s;
        EXPECT_TRUE(hw::ReadDemodStatus(*demod, s));
        return s;
    }

    int kind;
    bool dual = false;
    hw::TunerBus bus{master->i2c, 0};
};

// A carrier of the given standard at 2 MS/s on 1,255,000 kHz, C/N 12 dB, -50 dBm, input A.
inline sim::CarrierSetup Carrier(bool s2 = true)
{
    sim::CarrierSetup c;
    c.symbolRate = 2'000'000;
    c.dvbs2 = s2;
    c.dvbsRate = 2; // 3/4
    return c;
}

} // namespace ondrel::testing
