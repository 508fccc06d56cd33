// The expert register panels, the carrier loop panel and the live displays against the simulated board in
// virtual time: every setter writes its register and reads it back, the getters show the chip and write
// nothing, refused writes are logged, the loop write-out's register trace, the loop display after a search
// and after the refresh tick's CAR2CFG writes nothing and starts nothing, the loop switches and
// algorithms, the carrier initialisation and search limit texts, and the live displays on the board's
// carrier.
#include "expert_board.h"

#include "frontend/expert_rules.h"
#include "hardware/demod_registers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

namespace ondrel::testing {
namespace {

namespace reg = hw::demodreg;

// The accesses to the demodulator, reads and writes, with their path-1 register names.
std::vector<Access> RW(ExpertBoard& b, std::initializer_list<std::tuple<bool, uint16_t, uint8_t>> list)
{
    // The value is the byte written for a write and the byte the chip returns for a read. b.P
    // turns each path-1 name into the register of the path the board uses, so the tables hold for
    // either path.
    std::vector<Access> out;
    for (const auto& [write, path1Reg, value] : list)
        out.push_back({b.demod->DemodI2cAddress, write, b.P(path1Reg), value});
    return out;
}
// First element of each RW entry, matching the write flag of Access.
constexpr bool Wr = true;
constexpr bool Rd = false;

TEST(ExpertSetters, EachWritesItsRegisterThenReadsItBack)
{
    // setUp and check may be null and are then skipped. act and trace are called for each case and
    // must be given.
    struct Case {
        const char* name;
        std::function<void(ExpertBoard&)> setUp; // chip values before
        std::function<void(ExpertBoard&)> act;   // the control the user sets
        std::function<std::vector<Access>(ExpertBoard&)> trace;
        std::function<void(ExpertBoard&)> check;
    };
    const Case cases[] = {
        {"amplitude compensation 'Off last'", [](ExpertBoard& b) { b.setPath(reg::AGC1CFG, 0x54); },
         [](ExpertBoard& b) { b.expertControls.RgIQImbComp->SetItemIndex(2); },
         [](ExpertBoard& b) {
             // The item goes into bits 5-4 alone: 0x54 is 01 01 01 00, and item 2 makes it 01 10
             // 01 00 = 0x64. The DC and quadrature fields beside it must survive, hence the read
             // before the write. The register is read twice afterwards, and the trace requires
             // both reads.
             return RW(b, {{Rd, reg::AGC1CFG, 0x54}, {Wr, reg::AGC1CFG, 0x64}, {Rd, reg::AGC1CFG, 0x64},
                           {Rd, reg::AGC1CFG, 0x64}});
         },
         [](ExpertBoard& b) { EXPECT_EQ(b.text(b.expertControls.AGC1CFGtxt), "$64"); }},
        {"AGC1 beta 3", [](ExpertBoard& b) { b.setPath(reg::AGC1CN, 0x99); b.expert.getSTV0903AGC1betaAndPWM(); },
         [](ExpertBoard& b) { b.expertControls.AGC1betaBar->SetPosition(3); },
         [](ExpertBoard& b) {
             // Beta is the low three bits: 0x99 ends in 001, and 3 makes it 011, giving 0x9B. The
             // period bits above it are kept, so the period radio still shows item 1 below.
             return RW(b, {{Rd, reg::AGC1CN, 0x99}, {Wr, reg::AGC1CN, 0x9B}, {Rd, reg::AGC1CN, 0x9B}});
         },
         [](ExpertBoard& b) {
             EXPECT_EQ(b.text(b.expertControls.AGC1betaTxt), "3");
             EXPECT_EQ(b.expertControls.RgAGC1Speed->ItemIndex(), 1);
         }},
        {"AGC1 period 'Clk/64'", [](ExpertBoard& b) { b.setPath(reg::AGC1CN, 0x99); b.expert.getAGC1Speed(); },
         [](ExpertBoard& b) { b.expertControls.RgAGC1Speed->SetItemIndex(0); },
         [](ExpertBoard& b) {
             // The period shares AGC1CN with beta. Item 0 clears bit 3, 0x99 to 0x91, and leaves
             // beta at 1.
             return RW(b, {{Rd, reg::AGC1CN, 0x99}, {Wr, reg::AGC1CN, 0x91}, {Rd, reg::AGC1CN, 0x91}});
         },
         nullptr},
        {"AGC2 coefficient 5", [](ExpertBoard& b) { b.setPath(reg::AGC2O, 0x5B); },
         [](ExpertBoard& b) { b.expertControls.AGC2coefBar->SetPosition(5); },
         [](ExpertBoard& b) {
             // The coefficient is the low three bits: 0x5B ends in 011, and 5 makes it 101, giving
             // 0x5D.
             return RW(b, {{Rd, reg::AGC2O, 0x5B}, {Wr, reg::AGC2O, 0x5D}, {Rd, reg::AGC2O, 0x5D}});
         },
         [](ExpertBoard& b) { EXPECT_EQ(b.text(b.expertControls.AGC2coefTxt), "5"); }},
        {"I/Q mode 'inverted' on 0xC5: bits 7-6 written as 0", [](ExpertBoard& b) { b.setPath(reg::DEMOD, 0xC5); },
         [](ExpertBoard& b) { b.expertControls.IQmode->SetItemIndex(3); },
         [](ExpertBoard& b) { return RW(b, {{Rd, reg::DEMOD, 0xC5}, {Wr, reg::DEMOD, 0x35}}); },
         [](ExpertBoard& b) { EXPECT_EQ(b.text(b.expertControls.DemodTxt), "$35"); }},
        {"equaliser 'median'", nullptr, [](ExpertBoard& b) { b.expertControls.RgEquaCfg->SetItemIndex(3); },
         [](ExpertBoard& b) { return RW(b, {{Wr, reg::EQUALCFG, 0x44}}); }, nullptr},
        {"constellation 'superpose' at 'derot1 output'", nullptr,
         [](ExpertBoard& b) {
             // The measuring point is chosen first because one register holds both settings; the
             // later mode change must carry it along. Mode 2 gives 0x40 and point 6 gives 0x06,
             // together 0x46.
             b.expertControls.RgPointMeasure->SetItemIndex(6);
             // Drops the write caused by choosing the point, so that the trace holds the mode
             // change alone.
             b.forget();
             b.expertControls.RgConstellMode->SetItemIndex(2);
         },
         [](ExpertBoard& b) { return RW(b, {{Wr, reg::IQCONST, 0x46}, {Rd, reg::IQCONST, 0x46}}); },
         [](ExpertBoard& b) { EXPECT_EQ(b.expertControls.RgPointMeasure->ItemIndex(), 6); }},
        {"noise estimator '2^16'", [](ExpertBoard& b) { b.setPath(reg::NOSCFG, 0x14); },
         [](ExpertBoard& b) { b.expertControls.RgNOSspeed->SetItemIndex(2); },
         [](ExpertBoard& b) {
             // Item 2 replaces the low bits, 0x14 to 0x12, while bit 4 stays set.
             return RW(b, {{Rd, reg::NOSCFG, 0x14}, {Wr, reg::NOSCFG, 0x12}, {Rd, reg::NOSCFG, 0x12}});
         },
         nullptr},
        {"KDIV78 100", nullptr, [](ExpertBoard& b) { b.expertControls.KDIV78Bar->SetPosition(100); },
         [](ExpertBoard& b) { return RW(b, {{Wr, reg::KDIV78, 100}}); },
         [](ExpertBoard& b) { EXPECT_EQ(b.text(b.expertControls.KDIV78txt), "100"); }},
        {"VTH78 40", nullptr, [](ExpertBoard& b) { b.expertControls.VTH78Bar->SetPosition(40); },
         [](ExpertBoard& b) { return RW(b, {{Wr, reg::VTH78, 40}}); },
         [](ExpertBoard& b) { EXPECT_EQ(b.text(b.expertControls.VTH78txt), "40"); }},
        {"timing-lock rise 30: both levels", [](ExpertBoard& b) { b.expertControls.TrackBarThFall->SetPosition(8); b.forget(); },
         [](ExpertBoard& b) { b.expertControls.TrackBarThRise->SetPosition(30); },
         [](ExpertBoard& b) { return RW(b, {{Wr, reg::TMGTHRISE, 30}, {Wr, reg::TMGTHFALL, 8}}); },
         [](ExpertBoard& b) {
             // Only the rise bar was moved, yet both labels are checked, since one setter writes
             // both levels from the two bars.
             EXPECT_EQ(b.text(b.expertControls.TmgRiseTxt), "30");
             EXPECT_EQ(b.text(b.expertControls.TmgFallTxt), "8");
         }},
    };
    // A new board for each case, so that no register or control position carries over and the
    // cases can stand in any order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpertBoard b;
        if (c.setUp)
            c.setUp(b);
        // Setting up and building the board may leave accesses in the record; from here on it
        // holds only what act causes.
        b.forget();
        c.act(b);
        // The whole ordered list is compared, reads included, so an additional read or a swapped
        // order fails as well as a wrong value.
        EXPECT_EQ(b.demodAccesses(), c.trace(b));
        if (c.check)
            c.check(b);
        // The streamed front() is evaluated only when the expectation fails, that is when memo has
        // a line, so it is never called on an empty list.
        EXPECT_TRUE(b.memo.empty()) << b.memo.front();
    }
}

TEST(ExpertSetters, TsErrorBitAndOutputCrossingWriteWholeRegisters)
{
    // Three different starting values show that the result does not depend on what the register
    // held.
    for (const uint8_t held : {0x00, 0x81, 0xFF}) {
        SCOPED_TRACE(held);
        ExpertBoard b;
        b.setPath(reg::TSCFGH, held);
        b.expertControls.RgTSerrorBit->SetItemIndex(1); // 'OFF'
        // The register is replaced whole: 0x00, 0x81 and 0xFF all become 0x82, so bits set before
        // are not merged in.
        EXPECT_EQ(b.writesTo(reg::TSCFGH), (Writes{{b.P(reg::TSCFGH), 0x82}}));
        b.expertControls.RgTSerrorBit->SetItemIndex(0); // 'ON'
        // The record was not cleared in between, so the list still begins with the write of 'OFF'.
        EXPECT_EQ(b.writesTo(reg::TSCFGH), (Writes{{b.P(reg::TSCFGH), 0x82}, {b.P(reg::TSCFGH), 0x80}}));
    }
    ExpertBoard b;
    b.expertControls.TScroiseBtn->SetSwitchOn(true);
    // The setter is called by hand after the switch is moved. Two calls give the two writes
    // expected below, so moving the switch writes nothing by itself.
    b.expert.SetTScroise();
    b.expertControls.TScroiseBtn->SetSwitchOn(false);
    b.expert.SetTScroise();
    // TSGENERAL is compared without b.P, unlike the path registers. On and off differ in bit 1:
    // 0x0A against 0x08.
    EXPECT_EQ(b.demodWrites(), (Writes{{reg::TSGENERAL, 0x0A}, {reg::TSGENERAL, 0x08}}));
}

TEST(ExpertSetters, RefusedWritesAreLoggedAndTheControlsShowTheChip)
{
    // One register that refuses writes, the control that would write it, and the one line the memo
    // must then hold.
    struct Case {
        uint16_t refused;
        std::function<void(ExpertBoard&)> act;
        const char* line;
    };
    const Case cases[] = {
        {reg::AGC1CFG, [](ExpertBoard& b) { b.expertControls.RgIQImbComp->SetItemIndex(3); },
         "Could not set IQAmplitude Compensation."},
        {reg::AGC1CFG, [](ExpertBoard& b) { b.expertControls.RgQuadComp->SetItemIndex(3); },
         "Could not set IQ Quadrature Compensation."},
        {reg::AGC1CFG, [](ExpertBoard& b) { b.searchControls.RgDCoffsetComp->SetItemIndex(3); },
         "Could not set DC Offset Compensation."},
        {reg::EQUALCFG, [](ExpertBoard& b) { b.expertControls.RgEquaCfg->SetItemIndex(4); }, "problem SetEqualizer"},
        {reg::IQCONST, [](ExpertBoard& b) { b.expertControls.RgConstellMode->SetItemIndex(3); },
         "problem changing constell mode or point of measure"},
        {reg::NOSCFG, [](ExpertBoard& b) { b.expertControls.RgNOSspeed->SetItemIndex(0); }, "problem changing constell speed"},
        {reg::TSCFGH, [](ExpertBoard& b) { b.expertControls.RgTSerrorBit->SetItemIndex(1); }, "Could not set TS error Bit."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ExpertBoard b;
        b.setPath(reg::AGC1CFG, 0x54); // DC 'On', amplitude 'On', quadrature 'On'
        b.setPath(reg::IQCONST, 0x00);
        b.setPath(reg::NOSCFG, 0x14);
        // Refusal is limited to this one register, so the log line can be traced to the write
        // under test.
        b.chip().refuseWrites(b.P(c.refused));
        c.act(b);
        // Equality with a one-line list also rules out a second message for the same refusal.
        EXPECT_EQ(b.memo, Lines{c.line});
    }
    // What the chip kept is shown again: the compensation radios and the constellation.
    ExpertBoard b;
    b.setPath(reg::AGC1CFG, 0x54);
    b.chip().refuseWrites(b.P(reg::AGC1CFG));
    b.expertControls.RgIQImbComp->SetItemIndex(3);
    // The user's item 3 does not stay: the chip still holds 0x54, whose bits 5-4 are 01, so the
    // radio goes back to 1. The other two radios are read from the same byte.
    EXPECT_EQ(b.expertControls.RgIQImbComp->ItemIndex(), 1);
    EXPECT_EQ(b.expertControls.RgQuadComp->ItemIndex(), 1);
    EXPECT_EQ(b.searchControls.RgDCoffsetComp->ItemIndex(), 1);
    // A refused write does not appear among the recorded writes, so an empty list here means that
    // nothing reached the register.
    EXPECT_TRUE(b.writesTo(reg::AGC1CFG).empty());
}

TEST(ExpertGetters, ShowTheChipAndWriteNothing)
{
    ExpertBoard b;
    b.setPath(reg::AGC1CFG, 0xE4); // DC 'On fixed', amplitude 'Off last', quadrature 'On'
    b.setPath(reg::AGC1CN, 0x9E);  // beta 6, period 'Clk/16'
    // The low three bits, 010, put the coefficient bar at 2.
    b.setPath(reg::AGC2O, 0x5A);
    b.setPath(reg::DEMOD, 0xE4);   // I/Q mode 'Auto+reset'
    b.setPath(reg::EQUALCFG, 0x47);
    // Mode 1 is 0x20 and point 5 is 0x05, so both radios are filled from this one byte.
    b.setPath(reg::IQCONST, 0x25);
    b.setPath(reg::NOSCFG, 0x11);
    b.setPath(reg::KDIV78, 0x50);
    b.setPath(reg::VTH78, 2); // below the bar's range
    b.setPath(reg::TMGTHRISE, 0x13);
    b.setPath(reg::TMGTHFALL, 0x08);
    // This goes through the demodulator's own write instead of setting the chip value directly, so
    // it is a recorded write; the forget() that follows is needed for the check that the getters
    // wrote nothing.
    ASSERT_TRUE(b.demod->WritePath(reg::FECM, 0x10)); // the carrier model keeps bits 7-1 as written
    b.forget();
    frontend::ExpertRegisters& e = b.expert;
    // Pointers to members with one common signature, run in turn on the same board. A new getter
    // can be added here, with its chip value above and its expected display below.
    for (const auto getter : {&frontend::ExpertRegisters::getIQCompensationState,
                              &frontend::ExpertRegisters::getSTV0903AGC1betaAndPWM,
                              &frontend::ExpertRegisters::getAGC1Speed, &frontend::ExpertRegisters::getSTV0903AGC2Coef,
                              &frontend::ExpertRegisters::AfficheIQmode, &frontend::ExpertRegisters::getViterbiConfig,
                              &frontend::ExpertRegisters::AfficheEqualCfg,
                              &frontend::ExpertRegisters::AfficheConstellModeAndPointOfMeasure,
                              &frontend::ExpertRegisters::AfficheConstellSpeed, &frontend::ExpertRegisters::GetKDIV78,
                              &frontend::ExpertRegisters::GetVTH78,
                              &frontend::ExpertRegisters::GetTimingLockDetectLevel})
        (e.*getter)();
    // The getters move the same bars and radios whose changes write registers in the setter tests.
    // An empty list shows that displaying a value does not send it back to the chip.
    EXPECT_TRUE(b.demodWrites().empty()) << ::testing::PrintToString(b.demodWrites());
    const frontend::ExpertControls& c = b.expertControls;
    EXPECT_EQ(b.searchControls.RgDCoffsetComp->ItemIndex(), 3);
    EXPECT_EQ(c.RgIQImbComp->ItemIndex(), 2);
    EXPECT_EQ(c.RgQuadComp->ItemIndex(), 1);
    EXPECT_EQ(b.text(c.AGC1CFGtxt), "$E4");
    EXPECT_EQ(c.AGC1betaBar->Position(), 6);
    EXPECT_EQ(c.RgAGC1Speed->ItemIndex(), 1);
    EXPECT_EQ(c.AGC2coefBar->Position(), 2);
    EXPECT_EQ(c.IQmode->ItemIndex(), 2);
    EXPECT_EQ(b.text(c.DemodTxt), "$E4");
    EXPECT_EQ(b.text(c.FECMtxt), "$10");
    EXPECT_EQ(c.RgEquaCfg->ItemIndex(), 4);
    EXPECT_EQ(c.RgConstellMode->ItemIndex(), 1);
    EXPECT_EQ(c.RgPointMeasure->ItemIndex(), 5);
    EXPECT_EQ(c.RgNOSspeed->ItemIndex(), 1);
    EXPECT_EQ(c.KDIV78Bar->Position(), 0x50);
    // The label tells the chip's real value, 2, while the bar stops at its lower end, 5. The
    // limited position must not be written back.
    EXPECT_EQ(b.text(c.VTH78txt), "2");
    EXPECT_EQ(c.VTH78Bar->Position(), 5);
    EXPECT_EQ(c.TrackBarThRise->Position(), 0x13);
    EXPECT_EQ(c.TrackBarThFall->Position(), 0x08);
    EXPECT_EQ(b.text(c.TmgFallTxt), "8");

    // EQUALCFG 0x43 has no item: the selection stays.
    b.setPath(reg::EQUALCFG, 0x43);
    e.AfficheEqualCfg();
    EXPECT_EQ(c.RgEquaCfg->ItemIndex(), 4);
    // A value that does have an item moves the selection from 4 to 0, which shows that the stay at
    // 4 was due to 0x43 and not to a display that no longer reacts.
    b.setPath(reg::EQUALCFG, 0x00);
    e.AfficheEqualCfg();
    EXPECT_EQ(c.RgEquaCfg->ItemIndex(), 0);
    EXPECT_TRUE(b.demodWrites().empty());
}

TEST(ExpertFields, ReportTextsAreKeptAsTypedAndTheAudioLevelReachesTheOutput)
{
    ExpertBoard b;
    // The degree sign, the comma, the quotation marks and, further down, the leading space must
    // all come back unchanged: no trimming and no conversion to a number.
    b.DirAntenne.setText("N-E 45°, \"yagi\"");
    b.GainAntenne.setText("17");
    b.GainPreampli.setText(" 3");
    EXPECT_EQ(b.state.ConfigSettings.get("DirectionAntenne"), "N-E 45°, \"yagi\"");
    EXPECT_EQ(b.state.ConfigSettings.get("GainAntennedB"), "17");
    EXPECT_EQ(b.state.ConfigSettings.get("GainPreamplidB"), " 3");

    b.expertControls.AudioLevelBar->SetPosition(0x1234);
    // The 16-bit bar position is placed in both halves of the volume word: 0x1234 gives
    // 0x12341234.
    EXPECT_EQ(b.audio.VolumeWord(), 0x12341234u);
    EXPECT_TRUE(b.memo.empty());

    // An output that takes no volume, and none at all.
    widgets::NoAudioOut none;
    widgets::TzcWaveVolume silent(nullptr, &none);
    frontend::ExpertView view;
    // The view logs into the board's memo, so the same list can be checked for the area built by
    // hand below.
    view.memo = [&b](const std::string& line) { b.memo.push_back(line); };
    view.zcWaveVolume2 = &silent;
    // The cast is required: a braced list needs elements of one type, and a bare nullptr beside a
    // TzcWaveVolume pointer would not compile.
    for (widgets::TzcWaveVolume* volume : {&silent, static_cast<widgets::TzcWaveVolume*>(nullptr)}) {
        b.memo.clear();
        // Each pass has its own widgets and controls. The declaration order matters: locals are
        // destroyed in reverse, so the register area goes before the controls it uses, and those
        // before their parent widgets.
        QWidget extra, settings, debug;
        frontend::ExpertControls controls(&extra, &settings, &debug);
        view.zcWaveVolume2 = volume;
        frontend::ExpertRegisters area(*b.demod, b.state, controls, b.searchControls, b.guard, view);
        controls.AudioLevelBar->SetPosition(100);
        // An output that rejects the volume and a null pointer must end in the same single line,
        // without a crash.
        EXPECT_EQ(b.memo, Lines{"audio level change error"});
    }
}

// The loop panel -------------------------------------------------------------------------------------

TEST(CarrierLoopPanel, TheWriteOutFollowsTheBoxesAndBarsInOrder)
{
    ExpertBoard b(5);
    frontend::CarrierLoopControls& l = b.loopControls;
    frontend::DecoderControls& d = b.decoder;
    for (int bit = 0; bit < 8; ++bit)
        l.bits[static_cast<size_t>(bit)]->SetChecked((0xC6 >> bit) & 1);
    // The PLL correction bars supply the ACLC exponents. This 9, with the mantissa 2 set below,
    // gives ACLC 0x29.
    b.searchControls.TBarPllcorrQPSK->SetPosition(9);
    b.searchControls.TrackBarBCLCe->SetPosition(10);
    l.TrackBarACLCm->SetPosition(2);
    l.TrackBarBCLCm->SetPosition(1);
    // The list mixes mantissa bars and the exponent bars of the BCLC2 registers, whatever the loop
    // variable is called. A BCLC2 value is 0x80 + mantissa x 16 + exponent: 2 and 3 give 0xA3, 3
    // and 14 give 0xBE.
    for (auto [mantissa, value] : {std::pair{d.ACLC2S2Qmbar, 0}, {d.BCLC2S2Qmbar, 0}, {d.BCLC2S2Qebar, 4},
                                   {d.ACLC2S28mbar, 1}, {d.BCLC2S28mbar, 0}, {d.BCLC2S28ebar, 4},
                                   {d.ACLC2S216Ambar, 1}, {d.BCLC2S216Ambar, 2}, {d.BCLC2S216Aebar, 3},
                                   {d.ACLC2S232Ambar, 3}, {d.BCLC2S232Ambar, 3}, {d.BCLC2S232Aebar, 14}})
        mantissa->SetPosition(value);
    // Exponents of the four DVB-S2 ACLC registers. With the mantissas above, 0 and 11 give 0x0B, 1
    // and 10 give 0x1A, 1 and 9 give 0x19, 3 and 8 give 0x38.
    d.TBarPllcorrQPSK2->SetPosition(11);
    d.TBarPllcorr8PSK->SetPosition(10);
    d.TBarPllcorr16APSK->SetPosition(9);
    d.TBarPllcorr32APSK->SetPosition(8);
    // CARFREQ and RTC each join two bars, the first in the high four bits: 7 and 9 give 0x79, 6
    // and 8 give 0x68.
    l.TrackBarCarFreqExp->SetPosition(7);
    l.TrackBarCarFreqBeta->SetPosition(9);
    l.TrackBarRTCalpha->SetPosition(6);
    l.TrackBarRTCbeta->SetPosition(8);
    // BCLC lies early in the sequence, so refusing it shows whether the remaining registers are
    // still written.
    b.chip().refuseWrites(b.P(reg::BCLC));
    // Moving a loop bar can itself start a write-out; only the explicit one below is to be
    // compared.
    b.forget();

    b.loop.ChangeDerotatorConfig();
    const auto P = [&b](uint16_t r) { return b.P(r); };
    // CARCFG comes from the eight boxes, bits 7, 6, 2 and 1 making 0xC6. BCLC is missing after
    // ACLC, and the ten later writes follow as if it had succeeded.
    EXPECT_EQ(b.demodWrites(), (Writes{{P(reg::CARCFG), 0xC6}, {P(reg::ACLC), 0x29},
                                       {P(reg::ACLC2S2Q), 0x0B}, {P(reg::BCLC2S2Q), 0x84},
                                       {P(reg::ACLC2S28), 0x1A}, {P(reg::BCLC2S28), 0x84},
                                       {P(reg::ACLC2S216A), 0x19}, {P(reg::BCLC2S216A), 0xA3},
                                       {P(reg::ACLC2S232A), 0x38}, {P(reg::BCLC2S232A), 0xBE},
                                       {P(reg::CARFREQ), 0x79}, {P(reg::RTC), 0x68}}))
        << "BCLC refused; the display after the write-out reads only";
    EXPECT_EQ(b.memo, Lines{" problème écriture BCLC"});
    // Nothing set these exponent bars directly. They took over the PLL correction positions: 9 for
    // QPSK, 10 for 8PSK and 8 for 32APSK.
    EXPECT_EQ(b.searchControls.TrackBarACLCe->Position(), 9);
    EXPECT_EQ(d.ACLC2S28ebar->Position(), 10);
    EXPECT_EQ(d.ACLC2S232Aebar->Position(), 8);
    for (auto [label, text] : {std::pair{l.PllcorrQPSKTxt, "9"}, {l.ACLCexpTxt, "9"}, {l.BCLCexpTxt, "10"},
                               {l.PllCorrQPSK2Txt, "11"}, {l.Pllcorr8PSKTxt, "10"}, {l.Pllcorr16APSKTxt, "9"},
                               {l.CARCFGtxt, "$C6"}, {l.CARFREQtxt, "$79"}, {l.RTCtxt, "$68"}})
        EXPECT_EQ(b.text(label), text) << label->objectName().toStdString();
}

TEST(CarrierLoopPanel, TheDisplayAfterASearchAndTheTicksCar2cfgWritesNothingAndStartsNothing)
{
    // The board's carrier locked through the entries; the refresh tick has written CAR2CFG 0x26 (DVB-S2).
    ExpertBoard b;
    b.tuneToCarrier();
    // Both are awaited: the simulated chip's stream lock and the panel's lamp, which follows in a
    // refresh tick. ASSERT ends the test here, since nothing below means anything without a lock.
    ASSERT_TRUE(b.tickUntil([&b] { return b.model().state().streamLocked && frontend::LampOn(*b.controls.LedLockDefinitif); }))
        << b.model().whyNotLocked(0);
    // Bit 2 of 0x26 is set, so loop2 is on in the chip; the block below makes the panel disagree
    // with it.
    EXPECT_EQ(b.chip().reg(b.P(reg::CAR2CFG)), 0x26);
    // The panel last showed loop2 'Off' (CAR2CFG 0x22: a DVB-S carrier before this one).
    {
        // The guard marks this change as a display, so the radio's handler must not take it for a
        // user's 'Off', which would clear the carrier. The scope ends with the block, so later
        // changes count as real ones again.
        const frontend::DisplayGuard::Scope shown(b.guard);
        b.loopControls.rgLoop2->SetItemIndex(0);
    }
    b.forget();

    // What a display writes while it runs, and the searches it would start.
    std::vector<Writes> duringDisplays;
    // Replaces the named action with a wrapper, so that displays requested through the action
    // table are measured too. The lambda holds duringDisplays by reference, which therefore has to
    // outlive its use.
    b.actions["AfficheDerotatorConfig"] = [&b, &duringDisplays] {
        // Writes made before the display, such as the write-out's, belong to the caller; only
        // those beyond this count are charged to the display.
        const size_t before = b.demodWrites().size();
        const int32_t searches = b.state.SearchCount;
        b.loop.AfficheDerotatorConfig();
        const Writes all = b.demodWrites();
        duringDisplays.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        EXPECT_EQ(b.state.SearchCount, searches);
    };
    // A program setting of a loop bar: the write-out and its display.
    b.searchControls.TrackBarBCLCe->SetPosition(b.searchControls.TrackBarBCLCe->Position() == 3 ? 4 : 3);
    b.actions["AfficheDerotatorConfig"]();
    // One entry, from the explicit call. The ASSERT also protects the indexing on the next line.
    ASSERT_EQ(duringDisplays.size(), 1u);
    EXPECT_TRUE(duringDisplays[0].empty()) << ::testing::PrintToString(duringDisplays[0]);
    EXPECT_EQ(b.loopControls.rgLoop2->ItemIndex(), 1) << "the display shows the tick's CAR2CFG";
    // Loop2 went from 'Off' to 'On' in the display. Had its handler run, the carrier registers
    // would have been cleared, as a user's switching on does.
    for (uint16_t cfr : {reg::CFR2, reg::CFR1, reg::CFR0})
        EXPECT_TRUE(b.writesTo(cfr).empty());
    b.tickAfter();
    EXPECT_TRUE(b.model().state().demodLocked) << "no search was restarted";

    // A search start at 5000 kS/s changes CARCFG bits 7-6; its display writes nothing.
    b.forget();
    duringDisplays.clear();
    // The rate is held in two fields, in S/s and in kS/s, and the two must be set to agree.
    b.state.SymbolRate = 5'000'000;
    b.state.SymbolRateKs = 5'000;
    const int32_t searches = b.state.SearchCount;
    b.search->StartSearchClick();
    // The search start asks for the display through the action table exactly once, so the wrapper
    // sees it.
    ASSERT_EQ(duringDisplays.size(), 1u);
    EXPECT_TRUE(duringDisplays[0].empty()) << ::testing::PrintToString(duringDisplays[0]);
    EXPECT_EQ(b.state.SearchCount, searches + 1) << "the search start alone";
    const uint8_t carcfg = b.chip().reg(b.P(reg::CARCFG));
    EXPECT_EQ(carcfg & 0xC0, 0xC0);
    // The boxes are compared with the value read from the chip now, since the search start has
    // changed the register since the last display.
    for (int bit = 0; bit < 8; ++bit)
        EXPECT_EQ(b.loopControls.bits[static_cast<size_t>(bit)]->Checked(), ((carcfg >> bit) & 1) != 0) << bit;
    EXPECT_EQ(b.loopControls.Rgloop1->ItemIndex(), (carcfg >> 2) & 1);
    EXPECT_TRUE(b.memo.empty()) << b.memo.front();
}

TEST(CarrierLoopPanel, LoopSwitchOnClearsTheCarrierAndStartsOneSearch)
{
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "loop1" : "loop2");
        ExpertBoard b;
        const uint16_t loopReg = first ? reg::CARCFG : reg::CAR2CFG;
        b.setPath(loopReg, 0x42);
        widgets::RadioGroup* loop = first ? b.loopControls.Rgloop1 : b.loopControls.rgLoop2;
        // Starts from 'Off' so that choosing item 1 is a real change; whatever this writes is
        // dropped by forget().
        loop->SetItemIndex(0);
        b.forget();
        const int32_t searches = b.state.SearchCount;
        loop->SetItemIndex(1);
        const Writes writes = b.demodWrites();
        // Protects the iterators taken just below. Only the first four writes are compared,
        // because those of the started search follow them.
        ASSERT_GE(writes.size(), 4u);
        // The three carrier registers are cleared before the loop is switched on. Bit 2 turns 0x42
        // into 0x46, and the algorithm bits 1-0 stay.
        EXPECT_EQ(Writes(writes.begin(), writes.begin() + 4),
                  (Writes{{b.P(reg::CFR2), 0}, {b.P(reg::CFR1), 0}, {b.P(reg::CFR0), 0}, {b.P(loopReg), 0x46}}));
        EXPECT_EQ(b.state.SearchCount, searches + 1);
        EXPECT_EQ(loop->ItemIndex(), 1);

        // 'Off': the carrier cleared and bit 2 cleared, no search.
        b.forget();
        loop->SetItemIndex(0);
        // Here the full list is compared: with no search started, nothing may follow the fourth
        // write.
        EXPECT_EQ(b.demodWrites(),
                  (Writes{{b.P(reg::CFR2), 0}, {b.P(reg::CFR1), 0}, {b.P(reg::CFR0), 0}, {b.P(loopReg), 0x42}}));
        EXPECT_EQ(b.state.SearchCount, searches + 1);
    }
}

TEST(CarrierLoopPanel, AlgorithmsStopTheSearchWriteTheLoopsAndRestartIt)
{
    ExpertBoard b;
    b.setPath(reg::CARCFG, 0x46);
    b.setPath(reg::CAR2CFG, 0x26);
    b.setPath(reg::DMDISTATE, 0x15);
    // Brings the switches and algorithm radios into line with the chip values just set, before the
    // algorithm is changed.
    b.loop.AfficheDerotatorConfig();
    b.forget();
    const int64_t start = b.clock.nowMicros();
    const int32_t searches = b.state.SearchCount;

    b.loopControls.RgDerotAlgo->SetItemIndex(1); // 'citroen1'
    const Writes writes = b.demodWrites();
    ASSERT_GE(writes.size(), 4u);
    // Both loop registers are written between the two DMDISTATE writes, so the loops do not change
    // during a running search. Item 1 replaces bits 1-0 of 0x46 and gives 0x45; CAR2CFG is
    // rewritten with the value it had.
    EXPECT_EQ(Writes(writes.begin(), writes.begin() + 4),
              (Writes{{b.P(reg::DMDISTATE), 0x1C}, {b.P(reg::CARCFG), 0x45}, {b.P(reg::CAR2CFG), 0x26},
                      {b.P(reg::DMDISTATE), 0x15}}));
    // At least 50 ms must pass on the board's virtual clock, so the wait costs the test no real
    // time.
    EXPECT_GE(b.clock.nowMicros() - start, 50'000);
    EXPECT_EQ(b.state.SearchCount, searches + 1) << "no definitive lock: the small search restarts";

    // The second loop's algorithm leaves its switch bit.
    b.forget();
    b.loopControls.RgAlgo->SetItemIndex(0);
    const Writes second = b.demodWrites();
    ASSERT_GE(second.size(), 3u);
    // Only CAR2CFG is written this time. Item 0 clears bits 1-0, 0x26 to 0x24, and bit 2 stays
    // set.
    EXPECT_EQ(Writes(second.begin(), second.begin() + 3),
              (Writes{{b.P(reg::DMDISTATE), 0x1C}, {b.P(reg::CAR2CFG), 0x24}, {b.P(reg::DMDISTATE), 0x15}}));
    EXPECT_TRUE(b.memo.empty()) << b.memo.front();
}

TEST(CarrierLoopPanel, CarrierInitialisationIncrementAndSearchLimitTexts)
{
    struct Case {
        int kind;
        uint32_t clock;
        const char* khz;
    };
    // The same register 0xFF93, or -109, is shown with opposite signs: kind 1 negates it, 109 x
    // 60000 / 65536 = 99.8, cut to 99; kind 5 keeps the sign, -224.5, cut to -224.
    for (const Case& c : {Case{1, 60'000'000, "99kHz"}, Case{5, 135'000'000, "-224kHz"}}) {
        SCOPED_TRACE(c.kind);
        ExpertBoard b(c.kind);
        // Both clocks are set alike because the board's kind decides which of them is used.
        b.demod->DemodMasterClock = c.clock;
        b.demod->Stv0910MasterClock = c.clock;
        b.setPath(reg::CFRINIT1, 0xFF);
        b.setPath(reg::CFRINIT0, 0x93);
        b.setPath(reg::CFRIBASE1, 0x00);
        b.setPath(reg::CFRIBASE0, 0x6D);
        b.setPath(reg::CFRINC1, 0xC3);
        b.setPath(reg::CFRINC0, 0x8E);
        b.setPath(reg::SFRINIT1, 0x00);
        b.setPath(reg::SFRINIT0, 0x79);
        b.setPath(reg::SFRUP1, 0x00);
        b.setPath(reg::SFRUP0, 0x7C);
        b.setPath(reg::SFRLOW1, 0x00);
        b.setPath(reg::SFRLOW0, 0x76);
        b.loop.AfficheDerotCarrierOffsetInit();
        b.loop.GetCFRInc();
        b.loop.GetSFRInit();
        b.loop.GetSFRUp();
        b.loop.GetSFRLow();
        const frontend::CarrierLoopControls& l = b.loopControls;
        EXPECT_EQ(b.text(l.CFRinitTxt), "$FF93*");
        EXPECT_EQ(b.text(l.DecalCFRTxt), c.khz);
        EXPECT_EQ(b.text(l.CFRIBASEtxt), "$6D*");
        // Only the low six bits of CFRINC1 count: 0xC3 becomes 0x03, and 0x038E is 910. The
        // register text on the next line keeps all the bits.
        EXPECT_EQ(b.text(l.CFRIncTxt), "910");
        EXPECT_EQ(b.text(l.CFRinc_Txt), "$C38E=");
        // 121 steps of clock / 65536: 249252 at 135 MHz, 110779 at 60 MHz.
        const std::string at = c.kind == 5 ? "249252S" : "110779S";
        EXPECT_EQ(b.text(l.SFRinitTxt), "121U= " + at);
        EXPECT_TRUE(b.demodWrites().empty());
    }
}

// The live displays ------------------------------------------------------------------------------------

TEST(LiveDisplays, TheBoardsCarrierShowsItsRateTimingLockTapsAndSwap)
{
    sim::Scenario s = sim::defaultScenario();
    sim::CarrierSetup& c = s.bridges[0].carriers[0];
    c.timingOffset = -100;
    c.timingLock = 4096;
    c.iqSwapped = true;
    ExpertBoard b(s);
    b.state.RollOff = 0.35; // as the configuration sets it
    b.tuneToCarrier();
    ASSERT_TRUE(b.tickUntil([&b] { return b.model().state().streamLocked; })) << b.model().whyNotLocked(0);
    b.tickAfter(); // the displays of a locked tick
    b.tickAfter(); // the swap text changes only once

    const frontend::CarrierLoopControls& l = b.loopControls;
    EXPECT_NEAR(b.state.FoundSymbolRate, 250'000, 10);
    EXPECT_EQ(b.state.SymbolRateOffset, -100);
    // The found rate may differ from 250000 by a few symbols, so the exact text is computed from
    // the found value. The rounded texts below are stable and written out.
    const frontend::FoundRateTexts texts =
        frontend::FoundRateTextsOf(b.state.FoundSymbolRate, b.state.SymbolRateOffset, b.state.RollOff);
    EXPECT_EQ(b.text(l.stSRlu), texts.rate);
    EXPECT_EQ(b.text(l.SRtrouveTxt), "250 kS/s");
    // The width is 250 x 1.35 = 337.5, rounded to 338.
    EXPECT_EQ(b.text(l.CarrierWidthTxt), "338 Khz");
    EXPECT_EQ(b.text(l.stDeviationSymbolrate), "-100S");
    // The gauge depends on the AGC2 reference, and only 56 scales it. For a timing lock of 4096
    // this gives 71, otherwise 38.
    EXPECT_EQ(l.TimingLock->Value(), b.searchControls.AGC2RefBar->Position() == 56 ? 71 : 38);
    for (int bar = 1; bar <= 8; ++bar) {
        // Bars are numbered from 1, the array from 0. Each tap appears on one side and leaves 0 on
        // the other: -5 shows as 0 in the positive bars and -5 in the negative ones.
        constexpr std::array<int, 8> taps = {1, -1, 2, 36, 5, -5, 3, -1};
        const int tap = taps[static_cast<size_t>(bar - 1)];
        EXPECT_EQ(b.positiveTaps.GetChannel(bar), tap > 0 ? tap : 0) << bar;
        EXPECT_EQ(b.negativeTaps.GetChannel(bar), tap > 0 ? 0 : tap) << bar;
    }
    EXPECT_EQ(b.text(b.expertControls.EtatIQswapTxt), "ON");

    // A refused read leaves every display as it was.
    b.channelA().setNackFaults({sim::NackFault{b.demod->DemodI2cAddress, 0, -1}});
    // With the demodulator no longer answering, a failed read must not be shown as zeros; state,
    // texts and bars keep the values of the last good read.
    b.live.AfficheSymbolrateDeviationAndCarrierWidth();
    b.live.AfficheTimingLock();
    b.live.AfficheEqualizer();
    b.expert.getIQswapState();
    EXPECT_EQ(b.state.SymbolRateOffset, -100);
    EXPECT_EQ(b.text(l.SRtrouveTxt), "250 kS/s");
    EXPECT_EQ(b.positiveTaps.GetChannel(4), 36);
    EXPECT_EQ(b.text(b.expertControls.EtatIQswapTxt), "ON");
}

TEST(LiveDisplays, TunerRegistersAsOneText)
{
    struct Case {
        int kind;
        // The STV6111 display serves two kinds: 11 registers for kind 2 and twice as many, 22, for
        // kind 7.
        void (frontend::LiveDisplays::*show)();
        size_t items; // registers shown
        bool separator;
    };
    const Case cases[] = {{1, &frontend::LiveDisplays::AfficheContenuSTV6110, 8, false},
                          {3, &frontend::LiveDisplays::AfficheContenuSTB6100, 12, false},
                          {2, &frontend::LiveDisplays::AfficheContenuSTV6111, 11, true},
                          {7, &frontend::LiveDisplays::AfficheContenuSTV6111, 22, true},
                          {5, &frontend::LiveDisplays::AfficheContenuSTV6120, 25, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ExpertBoard b(c.kind);
        (b.live.*c.show)();
        const std::string text = b.text(b.loopControls.RegTunertxt);
        size_t items = 0;
        // Each register shown brings one " - ", so counting the separators counts the registers
        // without fixing their values.
        for (size_t at = text.find(" - "); at != std::string::npos; at = text.find(" - ", at + 1))
            ++items;
        EXPECT_EQ(items, c.items) << text;
        EXPECT_EQ(text.find(" et ") != std::string::npos, c.separator) << text;
        EXPECT_EQ(text.find('$') != std::string::npos, c.kind == 3) << text;
        // A tuner that does not answer: an empty list, and the STB6100's line.
        b.channelA().setNackFaults({sim::NackFault{0xC0, 0, -1}});
        (b.live.*c.show)();
        // Unlike the demodulator displays, this text is emptied on a failed read, so old tuner
        // values do not remain.
        EXPECT_EQ(b.text(b.loopControls.RegTunertxt), "");
        // The full memo is compared, so for the other tuners the failure must stay silent, and the
        // good read before it must not have logged anything.
        EXPECT_EQ(b.memo, c.kind == 3 ? Lines{"pb lecture registres du STB6100"} : Lines{});
    }
}

} // namespace
} // namespace ondrel::testing
