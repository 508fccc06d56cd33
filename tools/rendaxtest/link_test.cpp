/*
 * Measures how reliably the demodulator answers over I2C and turns the result into a count and a
 * lamp. TestDemod first tries one repeater write as a gate; if it is taken, the same round of a
 * test write, repeated reads and write/read pairs runs twice, with the chip's initial sequence in
 * between. The rounds, and a failed sequence, add to state_.I2cErrorCount, which ShowResult then
 * displays. The returned value tells only whether the gate write was taken, so a link with many
 * errors still gives true.
 */
#include "link_test.h"

#include "hardware/clock.h"
#include "hardware/mpsse_i2c.h"
#include "widgets/image_led.h"
#include "widgets/radio_group.h"

#include <QLabel>
#include <QTimer>

#include <string>

namespace ondrel::rendaxtest {

namespace {
// Each step makes two write/read pairs, one for the value and one for its complement: 2 x 256 =
// 512, the number given in the log lines.
constexpr int pairedWriteReads = 256;
constexpr int v2PlusItem = 4; // "Rendax V2+ (Serit FTS433x)"
} // namespace

bool LinkTest::TestDemod()
{
    hw::MpsseI2c& i2c = i2c_.master.i2c;
    const uint8_t address = state_.DemodI2cAddress;
    state_.I2cErrorCount = 0;
    io_.memo(Rule('-', 62));

    bool linked = i2c.WriteDemodRegister(address, hw::MpsseI2c::RepeaterRegister, hw::MpsseI2c::I2cRepeaterValue);
    if (!linked) {
        io_.message("Probl\u00e8me liaison 12C avec le d\u00e9modulateur");
        // A nonzero count also sends ShowResult down its error path, so the lamp shows a fault and
        // the tone switches are not enabled.
        state_.I2cErrorCount = NoLink;
    } else {
        io_.memo("Repeater mode  OFF");
        // ReadTest compares each read with this byte, so it has to be in the register first.
        WriteTestValue("writing a value at address X seems OK", "ERROR : writing a value at address X  failed");

        io_.memo("trying to read 1000 times register X");
        const uint32_t readErrors = ReadTest();
        LogReadErrors(readErrors, "writing at register X failed");
        state_.I2cErrorCount += readErrors;
        const WriteReadErrors pairs = WriteReadTest("test: 512 writing/reading the Demodulator");
        state_.I2cErrorCount += pairs.writing + pairs.reading;

        InitSequence();

        // The pair test ended by writing 255 - 255 = 0, so the test byte has to go back into the
        // register before it is read again.
        WriteTestValue("writing $5A at address X seems OK", "ERROR : writing $5A at address X  failed");
        io_.memo("we try to do 1000 readings of register X after demodulator init");
        // The timer is held off while the reads are timed, and restarted only if it was running.
        const bool timerRan = c_.Timer1->isActive();
        c_.Timer1->stop();
        const uint32_t laterReadErrors = ReadTest();
        if (timerRan)
            c_.Timer1->start();
        LogReadErrors(laterReadErrors, "writing in register X failed");
        state_.I2cErrorCount += laterReadErrors;
        const WriteReadErrors laterPairs = WriteReadTest("test: 512 writing/reading the Demodulator after initialization");
        state_.I2cErrorCount += laterPairs.writing + laterPairs.reading;
    }

    ShowResult();
    return linked;
}

void LinkTest::WriteTestValue(const char* okLine, const char* failedLine)
{
    if (i2c_.master.i2c.WriteDemodRegister(state_.DemodI2cAddress, TestRegister, TestValue)) {
        io_.memo(okLine);
    } else {
        io_.memo(failedLine);
        ++state_.I2cErrorCount;
    }
}

// The sum can exceed the number of reads: 10 failed reads that leave the value at 0 give 20
// errors, and the ceiling is 2000. The caller adds the result to the total.
uint32_t LinkTest::ReadTest()
{
    const uint32_t start = TickCountMs();
    uint32_t errors = 0;
    for (int i = 0; i < Reads; ++i) {
        // Starts at 0 for each read, so a failed one cannot pass on the byte of the read before.
        uint8_t value = 0;
        if (!i2c_.master.i2c.ReadDemodRegister(state_.DemodI2cAddress, TestRegister, value))
            ++errors;
        if (value != TestValue)
            ++errors;
    }
    io_.memo("time to do it : " + std::to_string(TickCountMs() - start) + "msec");
    return errors;
}

void LinkTest::LogReadErrors(uint32_t errors, const char* allFailedLine)
{
    // Exactly one error per read: every read came back, none with the value written.
    if (errors == static_cast<uint32_t>(Reads))
        io_.memo(allFailedLine);
    else
        io_.memo("we have : " + std::to_string(errors) + " reading errors from 1000");
}

LinkTest::WriteReadErrors LinkTest::WriteReadTest(const char* title)
{
    hw::MpsseI2c& i2c = i2c_.master.i2c;
    const uint8_t address = state_.DemodI2cAddress;
    io_.memo(title);
    WriteReadErrors errors;
    // The read-back follows even a failed write, so one lost write can count on both sides: if
    // writing 7 fails and the register still holds the previous 249, that is one writing and one
    // reading error.
    auto writeAndReadBack = [&](uint8_t written) {
        if (!i2c.WriteDemodRegister(address, TestRegister, written))
            ++errors.writing;
        uint8_t value = 0;
        if (!i2c.ReadDemodRegister(address, TestRegister, value))
            ++errors.reading;
        if (value != written)
            ++errors.reading;
    };
    // A value and its complement flip all eight bits between two writes, such as 0x5A then 0xA5,
    // so a stale byte cannot pass for the new one. Over the loop each byte value is written twice.
    for (int v = 0; v < pairedWriteReads; ++v) {
        writeAndReadBack(static_cast<uint8_t>(v));
        writeAndReadBack(static_cast<uint8_t>(255 - v));
    }
    io_.memo("we have : " + std::to_string(errors.writing) + " writing errors and " + std::to_string(errors.reading) +
             " reading errors from 512");
    return errors;
}

void LinkTest::InitSequence()
{
    // The "Init OK" lines follow whatever the sequence gave: a failed one has logged its own line.
    switch (state_.NimKind) {
    case 1:
    case 3:
        inits_.InitSTV903BtnClick();
        io_.memo("STV0903 Init OK");
        break;
    case 2:
        inits_.InitSTV913BtnClick();
        io_.memo("STV0913 Init OK");
        break;
    case 5:
    // Kind 6 is what detectLNA leaves after finding the first LNA, so a repeated link test still
    // gets the STV0910 sequence.
    case 6:
    case 7:
        inits_.InitSTV910BtnClick();
        io_.memo("STV0910 Init done");
        inits_.detectLNA();
        break;
    default:
        break;
    }
}

// The tone switches are only ever enabled here; after errors they keep the state they had. Without
// errors, a Pro2 board with kind 6 gets both, while a V2 board with kind 2 gets only Rg22kHzP1.
void LinkTest::ShowResult()
{
    c_.NbI2CerrorsTxt->setText(QString::number(state_.I2cErrorCount));
    io_.memo(Rule('*', 62));
    io_.memo(" ");
    if (state_.I2cErrorCount != 0) {
        c_.I2CerrorsLed->SetTag(0);
        return;
    }
    c_.I2CerrorsLed->SetTag(1);
    const BoardClass& b = state_.Board;
    if (b.BoardPro2 || b.BoardV2)
        c_.Rg22kHzP1->setEnabled(true);
    if (state_.NimKind == 2)
        c_.Rg22kHzP1->setEnabled(true);
    else if (c_.HardwareType->ItemIndex() != v2PlusItem)
        c_.Rg22kHzP2->setEnabled(true);
}

} // namespace ondrel::rendaxtest
