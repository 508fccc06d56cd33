#pragma once
// A simulated board with demodulator models on its I2C bus and the register layer over it, and a reader
// of the bus log that turns it back into register accesses.
#include "hardware/mpsse_fixture.h"

#include "hardware/demod.h"
#include "sim/demodulator.h"

#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ondrel::testing {

// One complete register access as seen on the bus (transactions that were refused are left out).
struct Access {
    uint8_t device = 0; // 8-bit write address
    bool write = false;
    uint16_t reg = 0;
    uint8_t value = 0; // written or read
    friend bool operator==(const Access&, const Access&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Access& a)
    {
        char text[48];
        std::snprintf(text, sizeof text, "%s %02X:%04X=%02X", a.write ? "W" : "R", a.device, a.reg, a.value);
        return os << text;
    }
};
inline Access W(uint8_t device, uint16_t reg, uint8_t value) { return {device, true, reg, value}; }
inline Access R(uint8_t device, uint16_t reg, uint8_t value) { return {device, false, reg, value}; }

// Demodulators (0xD0 to 0xD6) have 16-bit registers: a write is address, register, value; a read is
// address, register, repeated START, read address, byte. Other devices have 8-bit registers whose pointer
// is kept between transactions.
inline std::vector<Access> Accesses(const std::vector<sim::I2cEvent>& log)
{
    using K = sim::I2cEvent::Kind;
    std::vector<Access> out;
    std::map<uint8_t, uint16_t> pointers;
    size_t i = 0;
    while (i < log.size()) {
        if (log[i].kind != K::Start) {
            ++i;
            continue;
        }
        // One transaction: from this START to the next STOP, with a repeated START allowed inside.
        std::vector<std::vector<sim::I2cEvent>> parts(1);
        size_t j = i + 1;
        const auto refused = [](const std::vector<sim::I2cEvent>& part) {
            for (const sim::I2cEvent& e : part)
                if (!e.ack && !e.read)
                    return true;
            return false;
        };
        for (; j < log.size() && log[j].kind != K::Stop; ++j) {
            if (log[j].kind != K::Start)
                parts.back().push_back(log[j]);
            else if (refused(parts.back()))
                parts.assign(1, {}); // a refused transaction ended without STOP: a new one begins
            else
                parts.emplace_back();
        }
        i = j;
        bool allAcked = true;
        for (const auto& p : parts)
            for (size_t k = 0; k < p.size(); ++k)
                allAcked = allAcked && (p[k].ack || (p[k].read && k + 1 == p.size()));
        if (!allAcked || parts[0].empty())
            continue;
        const uint8_t device = parts[0][0].value & 0xFE;
        const bool demod = device >= 0xD0 && device <= 0xD6;
        const auto& first = parts[0];
        if (demod) {
            if (parts.size() == 1 && first.size() == 4)
                out.push_back(W(device, static_cast<uint16_t>(first[1].value << 8 | first[2].value), first[3].value));
            else if (parts.size() == 2 && first.size() == 3 && parts[1].size() == 2)
                out.push_back(R(device, static_cast<uint16_t>(first[1].value << 8 | first[2].value), parts[1][1].value));
            continue;
        }
        if (first[0].value & 1) {
            for (size_t k = 1; k < first.size(); ++k)
                out.push_back(R(device, pointers[device]++, first[k].value));
        } else if (first.size() >= 2) {
            pointers[device] = first[1].value;
            for (size_t k = 2; k < first.size(); ++k)
                out.push_back(W(device, pointers[device]++, first[k].value));
        }
    }
    return out;
}

// A started board with the register layer; demodulator models are attached by the test.
struct DemodBoard {
    DemodBoard()
    {
        EXPECT_TRUE(board.start());
    }
    std::shared_ptr<sim::Demodulator> attachDemod(uint8_t address, sim::DemodChip chip)
    {
        auto d = std::make_shared<sim::Demodulator>(chip);
        board.channelA().attach(address, d);
        return d;
    }
    std::vector<Access> accesses() { return Accesses(board.channelA().busLog()); }
    void clearLog() { board.channelA().clearBusLog(); }

    SimBoard board;
    hw::Demod demod{board.i2c(), board.gpio()};
};

} // namespace ondrel::testing
