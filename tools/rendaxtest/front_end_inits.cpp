/*
 * Loads default register values into the front end's demodulators and tuners over the master I2C
 * channel, and searches for LNAs. The demodulator handlers share InitDemodulator, which picks a
 * sequence, times it and, for the STV0910, hands the time to the speed gauge; the tuner handlers
 * share InitTuner, which writes a table byte by byte. Apart from the STV6110 and STV6120 tables,
 * which go through fixed demodulator addresses, the traffic uses state_.DemodI2cAddress, so that
 * field has to be set beforehand. detectLNA can turn state_.NimKind from 5 into 6, which later
 * steps read.
 */
#include "front_end_inits.h"

#include "nim_tables.h"

#include "hardware/clock.h"
#include "hardware/regmaps/init_sequences.h"
#include "hardware/tuners/tuner_probe.h"
#include "hardware/tuners/tuner_tables.h"
#include "widgets/image_led.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <initializer_list>
#include <string>

namespace ondrel::rendaxtest {

namespace {

constexpr uint8_t lnaAddress = 0xC8;
constexpr uint8_t secondLnaAddress = 0xCE;
constexpr uint8_t lnaBit5 = 0x20;
constexpr uint8_t stv6120Demod = 0xD2;
constexpr uint8_t stv6110Demod = 0xD0;
constexpr uint32_t tunerPauseMicros = 10'000;
constexpr uint32_t stv6120PauseMicros = 1'000;
constexpr int tunerRule = 63;
const std::string titleIndent(12, ' ');
const std::string tunerTitleIndent(20, ' ');

// The value is padded to six hex digits because the style sheet needs a full RRGGBB: 0x00FF00
// becomes "00ff00", where an unpadded "ff00" would be another colour notation.
QString GaugeStyle(uint32_t rgb)
{
    return QString("QProgressBar::chunk { background-color: #%1; }").arg(rgb, 6, 16, QLatin1Char('0'));
}

} // namespace

void FrontEndInits::InitSTV913BtnClick() { InitDemodulator(Chip::Stv0913); }
void FrontEndInits::InitSTV903BtnClick() { InitDemodulator(Chip::Stv0903); }
void FrontEndInits::InitSTV910BtnClick() { InitDemodulator(Chip::Stv0910); }

void FrontEndInits::InitDemodulator(Chip chip)
{
    const bool dual = chip == Chip::Stv0910;
    const int rule = dual ? 62 : 63;
    io_.memo(Rule('x', rule));
    io_.memo(titleIndent + (chip == Chip::Stv0913   ? "STV0913 Demodulator setup"
                            : chip == Chip::Stv0903 ? "STV0903 Demodulator setup"
                                                    : "STV0910 Demodulator setup"));
    io_.memo(Rule('-', rule));

    // The timer's earlier state is kept because an unconditional start afterwards would switch on
    // a timer that had been off.
    const bool timerRan = c_.Timer1->isActive();
    if (dual)
        c_.Timer1->stop();
    const uint32_t start = TickCountMs();
    const hw::DemodRegisterWriter write = [this](uint8_t address, uint16_t reg, uint8_t value) {
        return i2c_.master.i2c.WriteDemodRegister(address, reg, value);
    };
    const uint8_t address = state_.DemodI2cAddress;
    bool written = false;
    switch (chip) {
    case Chip::Stv0903:
        written = hw::WriteRegisterSequence(hw::Stv0903InitSequence(), write, address, hw::Stv0903BenchOverrides());
        break;
    case Chip::Stv0913:
        written = hw::WriteRegisterSequence(hw::Stv0913InitSequence(), write, address, hw::Stv0913BenchOverrides());
        break;
    case Chip::Stv0910:
        written = hw::WriteRegisterSequence(hw::Stv0910InitSequence(), write, address, hw::Stv0910BenchOverrides());
        break;
    }
    // Unsigned subtraction stays right when the 32-bit count wraps during the sequence: from
    // 0xFFFFFFF0 to 0x10 gives 32 ms.
    const uint32_t elapsedMs = TickCountMs() - start;
    if (written) {
        io_.memo("Writing demodulator default values ==> OK");
        io_.memo("time to do it: " + std::to_string(elapsedMs) + "msec");
    } else {
        io_.memo("Problem writing demodulator default values");
        // A failed sequence adds one fixed amount, however many of its writes failed, so the total
        // is not a plain count of transfers.
        state_.I2cErrorCount += SequenceErrors;
    }
    if (!dual)
        return;
    if (timerRan)
        c_.Timer1->start();
    // The duration of a failed sequence says nothing about the speed of the bus, so the gauge is
    // then left as it was.
    if (written)
        ShowI2cSpeed(elapsedMs);
}

void FrontEndInits::ShowI2cSpeed(int64_t sequenceMs)
{
    const I2cSpeed speed = I2cSpeedOf(sequenceMs);
    c_.I2CnoiseGauge->setStyleSheet(GaugeStyle(GaugeRgb(speed.colour)));
    c_.I2CnoiseGauge->setValue(speed.value);
    // TestNIMBtnClick hides these four at its start, so during a NIM test they come back only
    // after a successful STV0910 sequence.
    for (QWidget* w : std::initializer_list<QWidget*>{c_.I2CnoiseTxt, c_.I2CnoiseGauge, c_.perfectTxt, c_.horribleTxt})
        w->setVisible(true);
}

// Writes table[i] to register firstRegister + i and stops at the first write or pause that fails,
// leaving the later registers untouched. An empty table writes nothing and counts as success. A
// failure is logged and returned, but not added to I2cErrorCount.
bool FrontEndInits::InitTuner(const char* title, std::span<const uint8_t> table, uint8_t firstRegister, uint8_t demod,
                              uint32_t pauseMicros, uint32_t lastPauseMicros)
{
    io_.memo(Rule('x', tunerRule));
    io_.memo(tunerTitleIndent + title);
    io_.memo(Rule('-', tunerRule));
    bool ok = true;
    for (size_t i = 0; ok && i < table.size(); ++i) {
        const auto reg = static_cast<uint8_t>(firstRegister + i);
        // The pause follows only a write that succeeded, and the last byte has its own pause: the
        // STV6120 gets 1 ms between registers and 10 ms after the final one.
        ok = i2c_.master.i2c.WriteTunerRegister(demod, TunerAddress, reg, table[i]) &&
             WaitMicroseconds(i + 1 == table.size() ? lastPauseMicros : pauseMicros);
    }
    io_.memo(ok ? "ZeroTuner initialization ==> OK" : "Problem with ZeroTuner initialization");
    return ok;
}

bool FrontEndInits::InitSTV6110BtnClick()
{
    // All eight bytes, the three status registers' power-on values too.
    return InitTuner("Init ZeroTuner Sharp/Samsung", hw::Stv6110Defaults, 0, stv6110Demod, tunerPauseMicros,
                     tunerPauseMicros);
}

bool FrontEndInits::InitSTV6111BtnClick()
{
    // The demodulator address comes from the state because this tuner is used behind two of them:
    // the SP2246's at 0xD0 and the FTS4339's at 0xD6.
    return InitTuner("Init STV6111 ZeroTuner", hw::Stv6111Defaults, 0, state_.DemodI2cAddress, tunerPauseMicros,
                     tunerPauseMicros);
}

bool FrontEndInits::InitSTB6100BtnClick()
{
    // The table starts at register 1, so its first byte goes there and register 0 is not written.
    return InitTuner("Init ZeroTuner Eardatek", hw::Stb6100Defaults, 1, state_.DemodI2cAddress, tunerPauseMicros,
                     tunerPauseMicros);
}

bool FrontEndInits::InitSTV6120BtnClick()
{
    return InitTuner("Init Serit FTS-4335/34 ZeroTuner", hw::Stv6120Defaults, 0, stv6120Demod, stv6120PauseMicros,
                     tunerPauseMicros);
}

// The first address is probed for whatever module kind is set, the second only for kind 6. That
// kind is tested after the first probe, so a module promoted from 5 a moment earlier has its
// second LNA looked for in the same call.
void FrontEndInits::detectLNA()
{
    io_.memo(Rule('x', 63));
    io_.memo(std::string(11, ' ') + "------ LNA booster detection ------");
    const hw::TunerBus bus{i2c_.master.i2c, state_.DemodI2cAddress};
    const uint8_t first = hw::ProbeLna(bus, state_.NimKind, lnaAddress);
    // 0xFF is the probe's "nothing found" answer; other values are the reading itself.
    if (first == 0xFF) {
        io_.memo("LNA not found ");
    } else {
        io_.memo("LNA found by reading the value : " + std::to_string(first));
        // The demodulator's identity cannot tell an FTS-4335 from an FTS-4334, so the LNA decides.
        // Kind 7 is left unchanged.
        if (state_.NimKind == 5) {
            state_.NimKind = 6;
            c_.NimNameTxt->setText("Serit FTS-4334");
        }
    }
    if (state_.NimKind == 6) {
        const uint8_t second = hw::ProbeLna(bus, 6, secondLnaAddress);
        if (second == 0xFF) {
            io_.memo("2nd LNA not found ");
        } else {
            io_.memo("2nd LNA found by reading the value: " + std::to_string(second));
            // The lamp gets tag 1 only when bit 5 is set in both readings: 0x35 and 0x20 give 1,
            // 0x35 and 0x1F give 0.
            c_.LNAsuccessLED->SetTag((first & lnaBit5) && (second & lnaBit5) ? 1 : 0);
            c_.LNAsuccessLED->setVisible(true);
        }
    }
    io_.memo(Rule('x', 63));
}

} // namespace ondrel::rendaxtest
