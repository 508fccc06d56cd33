// The simulated tuners and LNA on their own: register access, calibration bits, the STB6100's block
// read, the LNA's gain report, the frequency each chip computes from its registers, and which chips a
// module kind attaches.
#include "sim/lna_stvvglna.h"
#include "sim/tuner_models.h"
#include "sim/tuner_stb6100.h"
#include "sim/tuner_stv6110.h"
#include "sim/tuner_stv6111.h"
#include "sim/tuner_stv6120.h"
#include "sim/tuner_timing.h"
#include "sim_test_time.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace ondrel::testing {
namespace {

void writeRegs(sim::I2cDevice& d, uint8_t reg, std::initializer_list<uint8_t> values)
{
    d.start(false);
    d.write(reg);
    for (uint8_t v : values)
        d.write(v);
    d.stop();
}

std::vector<uint8_t> readRegs(sim::I2cDevice& d, uint8_t reg, int n)
{
    d.start(false);
    d.write(reg);
    d.stop();
    d.start(true);
    std::vector<uint8_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back(d.read());
    d.stop();
    return out;
}

TEST(SimTuner, RegistersFromThePointerOnAndNothingBeyondTheCount)
{
    TestTime time;
    sim::Stv6110Model chip(time);
    EXPECT_EQ(chip.registerCount(), 8u);
    EXPECT_EQ(readRegs(chip, 5, 4), (std::vector<uint8_t>{0x01, 0x84, 0x1F, 0xFF}));
    writeRegs(chip, 3, {0x11, 0x22});
    EXPECT_EQ(chip.reg(3), 0x11);
    EXPECT_EQ(chip.reg(4), 0x22);
    writeRegs(chip, 9, {0x33});
    EXPECT_EQ(chip.reg(9), 0xFF);
    // The pointer is kept across STOP: a read transaction goes on where the last one ended.
    readRegs(chip, 3, 1);
    chip.start(true);
    EXPECT_EQ(chip.read(), 0x22);
    const std::vector<std::pair<uint8_t, uint8_t>> writes = {{3, 0x11}, {4, 0x22}};
    EXPECT_EQ(chip.writes(), writes);
}

TEST(SimTuner, CalibrationBitsClearThemselves)
{
    TestTime time;
    sim::Stv6120Model chip(time);
    writeRegs(chip, 8, {0x0C}); // VCO calibration of tuner 1
    writeRegs(chip, 18, {0x0A}); // low-pass calibration of tuner 2
    EXPECT_EQ(chip.reg(8), 0x0C);
    time.now += sim::VcoCalibrationMicros - 1;
    EXPECT_EQ(chip.reg(8), 0x0C);
    writeRegs(chip, 8, {0x08}); // a 0 written over a running calibration does not stop it
    EXPECT_EQ(chip.reg(8), 0x0C);
    time.now += 1;
    EXPECT_EQ(chip.reg(8), 0x08);
    EXPECT_EQ(chip.reg(18), 0x0A);
    time.now += sim::LowPassCalibrationMicros - sim::VcoCalibrationMicros;
    EXPECT_EQ(chip.reg(18), 0x08);
}

TEST(SimTuner, StuckCalibrationNeverEnds)
{
    TestTime time;
    sim::Stv6111Model chip(time, 16000);
    chip.setCalibrationStuck(true);
    writeRegs(chip, 9, {0xBD});
    time.now += 10'000'000;
    EXPECT_EQ(readRegs(chip, 9, 1)[0], 0xBD);
}

TEST(SimTuner, Stb6100ReadsItsBlockFromRegisterZero)
{
    TestTime time;
    sim::Stb6100Model chip(time);
    writeRegs(chip, 0, {0x77, 0xE5}); // register 0 is the status: read only
    chip.start(true);
    std::vector<uint8_t> block;
    for (int i = 0; i < 12; ++i)
        block.push_back(chip.read());
    EXPECT_EQ(block, (std::vector<uint8_t>{0x01, 0xE5, 0x5E, 0x26, 0x38, 0x3E, 0xC0, 0xDC, 0x8F, 0x0D, 0xEB, 0xDE}));
    chip.start(true); // again from register 0, wherever the pointer was
    EXPECT_EQ(chip.read(), 0x01);
}

TEST(SimLna, ReportsItsGainCodeWhenAsked)
{
    TestTime time;
    sim::StvvglnaModel lna(time, 9);
    EXPECT_EQ(lna.reg(1), 0x0F);
    writeRegs(lna, 1, {0x2F});
    time.now += sim::LnaGainReportMicros - 1;
    EXPECT_EQ(lna.reg(1), 0x2F);
    time.now += 1;
    EXPECT_EQ(lna.reg(1), 0x29);
    lna.setGainCode(0x3F); // five bits
    writeRegs(lna, 1, {0x20});
    time.now += sim::LnaGainReportMicros;
    EXPECT_EQ(lna.reg(1), 0x3F);
    writeRegs(lna, 3, {0x23});
    EXPECT_EQ(lna.rangeField(), 3);
}

TEST(SimTuner, FrequencyFromTheRegisters)
{
    TestTime time;
    sim::Stv6120Model stv6120(time);
    writeRegs(stv6120, 2, {0x30, 0x01, 0x00, 0x08, 0x72}); // N 304, F 0, P 16: 15 MHz x 304 / 16
    writeRegs(stv6120, 12, {0xA7, 0x00, 0x00, 0x0A, 0x12}); // tuner 2: N 167, F 2^16, P 2
    EXPECT_DOUBLE_EQ(stv6120.frequencyKhz(0), 285000);
    EXPECT_DOUBLE_EQ(stv6120.frequencyKhz(1), 15000.0 * 167.25 / 2);

    sim::Stv6111Model single(time, 16000);
    writeRegs(single, 3, {0x82, 0x45, 0x01, 0x00, 0x40}); // P 4, N 325
    EXPECT_DOUBLE_EQ(single.frequencyKhz(), 1300000);
    sim::Stv6111Model dual(time, 15000);
    writeRegs(dual, 3, {0x02, 0xB4, 0x00, 0x80, 0x42}); // P 2, N 180, F 0x80 << 7 plus 2 << 15
    EXPECT_DOUBLE_EQ(dual.frequencyKhz(), 15000.0 * (180 + (0x80 * 128.0 + 2 * 32768.0) / 262144) / 2);

    sim::Stv6110Model stv6110(time);
    writeRegs(stv6110, 2, {0x28, 0xAA}); // N 2600, R 2, D 0: 16 MHz x 2600 / 8 / 2
    EXPECT_DOUBLE_EQ(stv6110.frequencyKhz(), 2600000);
    writeRegs(stv6110, 2, {0xFC, 0xDF}); // N 4092, R 3, D 1
    EXPECT_DOUBLE_EQ(stv6110.frequencyKhz(), 1023000);

    sim::Stb6100Model stb6100(time);
    writeRegs(stb6100, 1, {0xE4, 0x33, 0x00, 0x3C}); // N 51, F 0, PSD2 1, ODIV 0
    EXPECT_DOUBLE_EQ(stb6100.frequencyKhz(), 1377000);
    writeRegs(stb6100, 1, {0xF4, 0x46, 0x80, 0x3D}); // N 70, F 384, PSD2 1, ODIV 1
    EXPECT_DOUBLE_EQ(stb6100.frequencyKhz(), 27000.0 * 70.75 * 2 / 4);
    // The fraction has ten bits: 512 (bit 1 of register 4) is one whole step, 1023 the largest field.
    writeRegs(stb6100, 1, {0xE4, 0x32, 0x00, 0x3E}); // N 50, F 512, PSD2 1, ODIV 0
    EXPECT_DOUBLE_EQ(stb6100.frequencyKhz(), 1377000);
    writeRegs(stb6100, 1, {0xE4, 0x32, 0xFF, 0x3F}); // N 50, F 1023
    EXPECT_DOUBLE_EQ(stb6100.frequencyKhz(), 27000.0 * (50 + 1023.0 / 512) * 2 / 2);
}

TEST(SimTunerModels, ChipsOfEachKind)
{
    TestTime time;
    for (int kind = 0; kind <= 8; ++kind) {
        SCOPED_TRACE(kind);
        sim::ChannelA channel(time, sim::BridgeSetup{});
        const sim::TunerModels m = sim::attachTunerModels(channel, time, kind, [] { return true; });
        EXPECT_EQ(m.tuner != nullptr, kind >= 1 && kind <= 7);
        EXPECT_EQ(m.secondTuner != nullptr, kind == 7);
        EXPECT_EQ(m.lna != nullptr, kind == 6);
        EXPECT_EQ(m.secondLna != nullptr, kind == 6);
        if (!m.tuner)
            continue;
        const size_t count = m.tuner->registerCount();
        const size_t expected = kind == 1 || kind == 4 ? 8 : kind == 3 ? 12 : kind == 5 || kind == 6 ? 25 : 11;
        EXPECT_EQ(count, expected);
    }
}

} // namespace
} // namespace ondrel::testing
