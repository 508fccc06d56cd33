// Every routine that writes (or reads) several transactions, with one of its devices refusing: at its
// first transaction, its second, one in the middle or its last, once or from then on, at its address or at
// the byte after it. With the transactions sent whole (several to a USB write where that is harmless) the
// chips must end as the byte-by-byte way leaves them, and the routine must give the same results. The
// simulated chips are the witness: the demodulator's register file (and what it had taken before each
// register whose write its model acts on), the tuners' registers and the repeater, the Digole display's
// received bytes, the OLED's memory and pointer. Which registers act when written is taken from the
// simulated chips' own models, not from the receiver's table that the batching goes by.
//
// A demodulator that refuses one register's value for good: the routine fails there both ways; sent whole,
// the registers after it in the same write that only store their values may be left written (a write
// cannot be stopped at a refused byte), but never one whose write the chip acts on.
#include "mpsse_fixture.h"

#include "hardware/demod.h"
#include "hardware/demod_registers.h"
#include "hardware/demod_status.h"
#include "hardware/displays/digole.h"
#include "hardware/displays/display_bus.h"
#include "hardware/displays/oled.h"
#include "hardware/regmaps/init_sequences.h"
#include "hardware/regmaps/register_effects.h"
#include "hardware/regmaps/register_maps.h"
#include "hardware/tuners/tuners.h"
#include "sim/carrier_model.h"
#include "sim/demodulator.h"
#include "sim/digole_display.h"
#include "sim/oled_ssd1306.h"
#include "sim/tuner_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ondrel::testing {
namespace {

using Values = std::vector<int64_t>;

// What a routine gives, and what its chips hold afterwards.
struct Rig {
    std::function<Values()> run;
    std::function<Values()> witness;
};

struct Routine {
    std::string name;
    uint8_t device; // the device that refuses
    std::function<Rig(SimBoard&)> make;
};

// A device that notes every byte it takes, then hands it on to the chip behind it.
struct Received final : sim::I2cDevice {
    explicit Received(std::shared_ptr<sim::I2cDevice> c) : chip(std::move(c)) {}
    bool answers(bool read) override { return chip->answers(read); }
    void start(bool read) override { chip->start(read); }
    bool write(uint8_t byte) override
    {
        const bool taken = chip->write(byte);
        if (taken)
            bytes.push_back(byte);
        return taken;
    }
    uint8_t read() override { return chip->read(); }
    void stop() override { chip->stop(); }

    std::shared_ptr<sim::I2cDevice> chip;
    Values bytes;
};

// The registers whose write the simulated chip acts on: the demodulator's own (its repeaters) and those
// of the simulated carrier's model.
std::vector<uint16_t> ModelActing(sim::DemodChip chip)
{
    std::vector<uint16_t> acting = sim::Demodulator::registersActingWhenWritten(chip);
    const std::vector<uint16_t> carrier = sim::CarrierModel::registersActingWhenWritten(chip);
    acting.insert(acting.end(), carrier.begin(), carrier.end());
    std::sort(acting.begin(), acting.end());
    acting.erase(std::unique(acting.begin(), acting.end()), acting.end());
    return acting;
}

bool Acts(const std::vector<uint16_t>& acting, uint16_t reg) { return std::binary_search(acting.begin(), acting.end(), reg); }

// For each write of a register the chip acts on: the register, its value and how many distinct register
// values the chip had taken before it (all those before it in the sequence and none after it, whichever
// way they were sent).
Values ActingWitness(sim::Demodulator& chip)
{
    Values v;
    const std::vector<uint16_t> acting = ModelActing(chip.chip());
    std::set<std::pair<uint16_t, uint8_t>> taken;
    for (const auto& [reg, value] : chip.writes()) {
        if (Acts(acting, reg)) {
            v.push_back(reg);
            v.push_back(value);
            v.push_back(static_cast<int64_t>(taken.size()));
        }
        taken.insert({reg, value});
    }
    return v;
}

Values RegisterFile(sim::Demodulator& chip)
{
    Values v;
    for (uint32_t reg = sim::Demodulator::FirstRegister; reg <= 0xFFFF; ++reg)
        v.push_back(chip.reg(static_cast<uint16_t>(reg)));
    return v;
}

// The demodulator's registers, then its acting witness.
Values DemodWitness(sim::Demodulator& chip)
{
    Values v = RegisterFile(chip);
    const Values acting = ActingWitness(chip);
    v.insert(v.end(), acting.begin(), acting.end());
    return v;
}

std::shared_ptr<sim::Demodulator> AttachDemod(SimBoard& board, sim::DemodChip chip, uint8_t address)
{
    auto demod = std::make_shared<sim::Demodulator>(chip);
    board.channelA().attach(address, demod);
    return demod;
}

Routine InitSequence(const char* name, sim::DemodChip chip, uint8_t address,
                     bool (*init)(const hw::DemodRegisterRunWriter&, uint8_t))
{
    return {name, address, [=](SimBoard& board) {
                auto demod = AttachDemod(board, chip, address);
                return Rig{[&board, init, address] {
                               hw::Demod d{board.i2c(), board.gpio()};
                               return Values{init(d.RunWriter(), address)};
                           },
                           [demod] { return DemodWitness(*demod); }};
            }};
}

// The STV0910 at 0xD2 seen through the register layer, path 2 in use.
struct Stv0910Path2 {
    explicit Stv0910Path2(SimBoard& board)
        : chip(AttachDemod(board, sim::DemodChip::Stv0910, 0xD2)), demod(std::make_shared<hw::Demod>(board.i2c(), board.gpio()))
    {
        demod->DemodI2cAddress = 0xD2;
        demod->DemodPathOffset = hw::Stv0910Path2Offset;
        for (uint16_t reg = 0xF200; reg < 0xF400; ++reg)
            chip->setReg(reg, static_cast<uint8_t>(reg * 7 + 3));
    }
    std::function<Values()> witness() const
    {
        return [c = chip] { return DemodWitness(*c); };
    }
    std::shared_ptr<sim::Demodulator> chip;
    std::shared_ptr<hw::Demod> demod;
};

std::vector<hw::RegisterWrite> PlainRun()
{
    std::vector<hw::RegisterWrite> writes;
    for (uint16_t k = 0; k < 40; ++k)
        writes.push_back({static_cast<uint16_t>(0xF300 + k), static_cast<uint8_t>(0x80 + k)});
    return writes;
}

// The tuner (or LNA) of a module kind behind a stand-in demodulator's repeater; the stand-in's repeater
// register is part of the witness.
struct TunerModule {
    TunerModule(SimBoard& board, int kind, uint8_t demodAt) : demodAddress(demodAt)
    {
        demod = board.attach(demodAddress, 2);
        demod->setReg(Repeater, 0x38);
        models = sim::attachTunerModels(board.channelA(), board.library->board().time(), kind,
                                        [d = demod] { return (d->reg(Repeater) & 0x80) != 0; });
    }
    std::function<Values()> witness(std::shared_ptr<sim::TunerRegisterModel> chip) const
    {
        return [chip, d = demod] {
            Values v;
            for (const uint8_t r : chip->registers())
                v.push_back(r);
            v.push_back(d->reg(Repeater));
            return v;
        };
    }
    static constexpr uint16_t Repeater = 0xF12A;
    uint8_t demodAddress;
    std::shared_ptr<sim::RegisterFileDevice> demod;
    sim::TunerModels models;
};

Routine TunerTable(const char* name, int kind, uint8_t demodAddress, bool repeaterRefuses,
                   std::function<bool(const hw::TunerBus&)> write)
{
    return {name, repeaterRefuses ? demodAddress : uint8_t{0xC0}, [=](SimBoard& board) {
                auto module = std::make_shared<TunerModule>(board, kind, demodAddress);
                return Rig{[&board, module, write] { return Values{write({board.i2c(), module->demodAddress})}; },
                           module->witness(module->models.tuner)};
            }};
}

Values OledWitness(sim::OledSsd1306& oled)
{
    Values v;
    for (const auto& page : oled.memory())
        v.insert(v.end(), page.begin(), page.end());
    v.push_back(oled.page());
    v.push_back(oled.column());
    v.push_back(oled.displayOn());
    return v;
}

Routine OledRoutine(const char* name, std::function<Values(hw::Oled&)> write)
{
    return {name, hw::Oled::ReceiverAddress, [=](SimBoard& board) {
                auto screen = std::make_shared<sim::OledSsd1306>();
                board.channelA().attach(hw::Oled::ReceiverAddress, screen);
                auto oled = std::make_shared<hw::Oled>(hw::DisplayBusOn(board.i2c()));
                return Rig{[oled, write] { return write(*oled); }, [screen] { return OledWitness(*screen); }};
            }};
}

Routine DigoleRoutine(const char* name, std::function<Values(hw::Digole&)> write)
{
    return {name, hw::Digole::Address, [=](SimBoard& board) {
                auto screen = std::make_shared<Received>(std::make_shared<sim::DigoleDisplay>());
                board.channelA().attach(hw::Digole::Address, screen);
                auto digole = std::make_shared<hw::Digole>(hw::DisplayBusOn(board.i2c()));
                return Rig{[digole, write] { return write(*digole); }, [screen] { return screen->bytes; }};
            }};
}

std::vector<Routine> MakeRoutines()
{
    std::vector<Routine> r;
    r.push_back(InitSequence("STV0903 initial sequence", sim::DemodChip::Stv0903, 0xD0, hw::InitStv0903Registers));
    r.push_back(InitSequence("STV0913 initial sequence", sim::DemodChip::Stv0913, 0xD0, hw::InitStv0913Registers));
    r.push_back(InitSequence("STV0910 initial sequence", sim::DemodChip::Stv0910, 0xD2, hw::InitStv0910Registers));
    r.push_back({"register write run", 0xD2, [](SimBoard& board) {
                     Stv0910Path2 s(board);
                     return Rig{[d = s.demod] { return Values{static_cast<int64_t>(d->WriteRun(PlainRun()))}; },
                                s.witness()};
                 }});
    r.push_back({"register read run", 0xD2, [](SimBoard& board) {
                     Stv0910Path2 s(board);
                     return Rig{[d = s.demod] {
                                    std::vector<uint16_t> regs;
                                    for (const hw::RegisterWrite& w : PlainRun())
                                        regs.push_back(static_cast<uint16_t>(w.address - 0x100));
                                    std::vector<uint8_t> values(regs.size(), 0xEE);
                                    Values v{static_cast<int64_t>(d->ReadRun(regs, values.data()))};
                                    v.insert(v.end(), values.begin(), values.end());
                                    return v;
                                },
                                s.witness()};
                 }});
    r.push_back({"error-counter control", 0xD2, [](SimBoard& board) {
                     Stv0910Path2 s(board);
                     return Rig{[d = s.demod] { return Values{hw::WriteErrorCounterControl(*d, 0x31, 0xC0)}; },
                                s.witness()};
                 }});
    r.push_back({"LDPC error counter clear", 0xD2, [](SimBoard& board) {
                     Stv0910Path2 s(board);
                     s.chip->setReg(hw::demodreg::LDPCERR1, 0x12);
                     s.chip->setReg(hw::demodreg::LDPCERR0, 0x34);
                     return Rig{[d = s.demod] {
                                    static constexpr std::array<hw::RegisterWrite, 2> clear = {
                                        {{hw::demodreg::LDPCERR1, 0}, {hw::demodreg::LDPCERR0, 0}}};
                                    return Values{static_cast<int64_t>(d->WriteRun(clear))};
                                },
                                s.witness()};
                 }});
    r.push_back(TunerTable("STV6110 defaults", 1, 0xD0, false, [](const hw::TunerBus& b) { return hw::InitStv6110(b, 0xC0); }));
    r.push_back(TunerTable("STV6111 defaults", 2, 0xD0, false, [](const hw::TunerBus& b) { return hw::InitStv6111(b, 0xC0); }));
    r.push_back(TunerTable("STB6100 defaults", 3, 0xD4, false, [](const hw::TunerBus& b) { return hw::InitStb6100(b, 0xC0); }));
    r.push_back(TunerTable("STV6120 defaults", 5, 0xD2, false, [](const hw::TunerBus& b) { return hw::InitStv6120(b, 0xC0); }));
    r.push_back(TunerTable("STV6120 defaults, repeater refusing", 5, 0xD2, true,
                           [](const hw::TunerBus& b) { return hw::InitStv6120(b, 0xC0); }));
    r.push_back({"STVVGLNA registers", 0xC8, [](SimBoard& board) {
                     auto module = std::make_shared<TunerModule>(board, 6, 0xD2);
                     return Rig{[&board, module] {
                                    return Values{hw::WriteStvvglnaRegisters({board.i2c(), 0xD2}, 0xC8, hw::StvvglnaDefaults)};
                                },
                                module->witness(module->models.lna)};
                 }});
    r.push_back(DigoleRoutine("Digole value", [](hw::Digole& d) {
        return Values{d.DigoleSetTextPosition(10, 6), d.DigoleWriteText("12.3dB   ")};
    }));
    r.push_back(DigoleRoutine("Digole set-up", [](hw::Digole& d) { return Values{d.DigoleInit22()}; }));
    r.push_back(OledRoutine("OLED line, small font", [](hw::Oled& o) {
        return Values{o.OledWriteText(0, 6, "RF level:  -65 dBm  ", 1)};
    }));
    r.push_back(OledRoutine("OLED text, large font", [](hw::Oled& o) { return Values{o.OledWriteText(40, 0, "Tuner A", 2)}; }));
    r.push_back(OledRoutine("OLED text that wraps and is cut", [](hw::Oled& o) {
        return Values{o.OledWriteText(108, 6, "wrapping", 1), o.OledWriteText(100, 6, "cut off", 2)};
    }));
    r.push_back(OledRoutine("OLED fill", [](hw::Oled& o) { return Values{o.OledFill(0x5A)}; }));
    r.push_back(OledRoutine("OLED set-up", [](hw::Oled& o) { return Values{o.OledInit()}; }));
    return r;
}

const std::vector<Routine>& Routines()
{
    static const std::vector<Routine> routines = MakeRoutines();
    return routines;
}

// The transactions a device starts refusing at: its first, second, last, and others between them (every
// one in a routine of up to 200).
std::vector<int> Refusing(int transactions)
{
    const int last = transactions - 1;
    std::vector<int> from = {0, 1, last / 2, last};
    const int step = transactions <= 200 ? 1 : transactions / 40;
    for (int k = 2; k < last; k += step)
        from.push_back(k);
    std::sort(from.begin(), from.end());
    from.erase(std::unique(from.begin(), from.end()), from.end());
    return from;
}

struct Seen {
    Values results;
    Values chips;
    int transactions; // address bytes the refusing device got
};

Seen RunRoutine(const Routine& routine, bool whole, std::optional<sim::NackFault> fault)
{
    SimBoard board(sim::defaultScenario(), whole);
    EXPECT_TRUE(board.start());
    const Rig rig = routine.make(board);
    if (fault)
        board.channelA().setNackFaults({*fault});
    board.channelA().clearBusLog();
    Seen seen{rig.run(), rig.witness(), 0};
    const std::vector<sim::I2cEvent> log = board.channelA().busLog();
    for (size_t i = 1; i < log.size(); ++i)
        seen.transactions += log[i - 1].kind == sim::I2cEvent::Kind::Start && log[i].kind == sim::I2cEvent::Kind::Byte &&
                             (log[i].value & 0xFE) == routine.device;
    EXPECT_TRUE(board.messages.empty());
    return seen;
}

class BatchedRefusals : public ::testing::TestWithParam<size_t> {};

TEST_P(BatchedRefusals, ChipsAndResultsAsByteByByte)
{
    const Routine& routine = Routines()[GetParam()];
    const Seen clean = RunRoutine(routine, false, std::nullopt);
    ASSERT_GT(clean.transactions, 1);
    // A clean run succeeds (but for the text cut at the last page).
    EXPECT_EQ(std::count(clean.results.begin(), clean.results.end(), 0), routine.name.find("cut") != std::string::npos);
    const Seen wholeClean = RunRoutine(routine, true, std::nullopt);
    EXPECT_EQ(wholeClean.results, clean.results);
    EXPECT_TRUE(wholeClean.chips == clean.chips);
    for (const int from : Refusing(clean.transactions))
        for (const int times : {1, -1})
            for (const int after : {0, 1}) {
                const sim::NackFault fault{routine.device, after, times, from};
                SCOPED_TRACE(::testing::Message() << "refusing from transaction " << from << " of " << clean.transactions
                                                  << (times < 0 ? " always" : " once") << " at byte " << after);
                const Seen byByte = RunRoutine(routine, false, fault);
                const Seen batched = RunRoutine(routine, true, fault);
                EXPECT_EQ(batched.results, byByte.results);
                EXPECT_TRUE(batched.chips == byByte.chips) << "the chips end as byte by byte";
            }
}

INSTANTIATE_TEST_SUITE_P(Routines, BatchedRefusals, ::testing::Range(size_t{0}, Routines().size()),
                         [](const ::testing::TestParamInfo<size_t>& p) {
                             std::string name;
                             for (const char c : Routines()[p.param].name)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

// ---- the registers the chips act on ----

struct ChipMap {
    sim::DemodChip chip;
    std::span<const hw::RegisterMapEntry> (*map)();
};
constexpr ChipMap chipMaps[] = {{sim::DemodChip::Stv0903, hw::Stv0903RegisterMap},
                                {sim::DemodChip::Stv0913, hw::Stv0913RegisterMap},
                                {sim::DemodChip::Stv0910, hw::Stv0910RegisterMap}};

// Every register whose write a simulated chip acts on is one the batching sends on its own.
TEST(ActingRegisters, EveryRegisterTheModelsActOnIsWrittenAlone)
{
    for (const ChipMap& c : chipMaps) {
        const std::vector<uint16_t> table = hw::RegistersActingWhenWritten(c.map());
        const std::vector<uint16_t> models = ModelActing(c.chip);
        ASSERT_GE(models.size(), 7u);
        for (const uint16_t reg : models) {
            SCOPED_TRACE(::testing::Message() << "chip " << static_cast<int>(c.chip) << ", register 0x" << std::hex << reg);
            EXPECT_TRUE(std::binary_search(table.begin(), table.end(), reg)) << "in the chip's table";
            EXPECT_TRUE(hw::ActsWhenWrittenOnAnyDemodulator(reg)) << "split off by the run writer";
        }
    }
}

// ---- one register's value refused for good ----

struct DemodRoutine {
    std::string name;
    sim::DemodChip chip;
    uint8_t address;
    std::function<int64_t(hw::Demod&)> run;
};

std::vector<DemodRoutine> MakeDemodRoutines()
{
    const auto init = [](bool (*f)(const hw::DemodRegisterRunWriter&, uint8_t)) {
        return [f](hw::Demod& d) { return int64_t{f(d.RunWriter(), d.DemodI2cAddress)}; };
    };
    const auto errorControl = [](hw::Demod& d) { return int64_t{hw::WriteErrorCounterControl(d, 0x31, 0xC0)}; };
    const auto ldpcClear = [](hw::Demod& d) {
        static constexpr std::array<hw::RegisterWrite, 2> clear = {
            {{hw::demodreg::LDPCERR1, 0}, {hw::demodreg::LDPCERR0, 0}}};
        return static_cast<int64_t>(d.WriteRun(clear));
    };
    using C = sim::DemodChip;
    return {
        {"STV0903 initial sequence", C::Stv0903, 0xD0, init(hw::InitStv0903Registers)},
        {"STV0913 initial sequence", C::Stv0913, 0xD0, init(hw::InitStv0913Registers)},
        {"STV0910 initial sequence", C::Stv0910, 0xD2, init(hw::InitStv0910Registers)},
        {"STV0903 error-counter control", C::Stv0903, 0xD0, errorControl},
        {"STV0910 error-counter control", C::Stv0910, 0xD2, errorControl},
        {"STV0903 LDPC error counter clear", C::Stv0903, 0xD0, ldpcClear},
    };
}

const std::vector<DemodRoutine>& DemodRoutines()
{
    static const std::vector<DemodRoutine> routines = MakeDemodRoutines();
    return routines;
}

struct RefusedRun {
    int64_t result;
    Values registers;
    Values acting;
    std::vector<std::pair<uint16_t, uint8_t>> writes;
};

RefusedRun RunRefusing(const DemodRoutine& routine, bool whole, std::optional<uint16_t> refused)
{
    SimBoard board(sim::defaultScenario(), whole);
    EXPECT_TRUE(board.start());
    const auto chip = AttachDemod(board, routine.chip, routine.address);
    if (refused)
        chip->refuseWrites(*refused);
    hw::Demod d{board.i2c(), board.gpio()};
    d.DemodI2cAddress = routine.address;
    d.DemodPathOffset = routine.chip == sim::DemodChip::Stv0910 ? hw::Stv0910Path2Offset : 0;
    RefusedRun r{routine.run(d), RegisterFile(*chip), ActingWitness(*chip), chip->writes()};
    EXPECT_TRUE(board.messages.empty());
    return r;
}

class RefusedValue : public ::testing::TestWithParam<size_t> {};

TEST_P(RefusedValue, LeavesNoActingRegisterWrittenAfterIt)
{
    const DemodRoutine& routine = DemodRoutines()[GetParam()];
    const std::vector<uint16_t> acting = ModelActing(routine.chip);
    const RefusedRun clean = RunRefusing(routine, false, std::nullopt);
    std::vector<uint16_t> order;
    for (const auto& w : clean.writes)
        order.push_back(w.first);
    ASSERT_GT(order.size(), 1u);
    // The register refused: the first, the second, one in the middle, the last, and each one the chip acts
    // on with those before it that one USB write could carry with it (four answers each).
    constexpr size_t before = hw::I2cBatch::MaxAnswers / 4;
    std::set<size_t> refusedAt = {0, 1, order.size() / 2, order.size() - 1};
    for (size_t i = 0; i < order.size(); ++i)
        if (Acts(acting, order[i]))
            for (size_t k = 0; k <= std::min(i, before); ++k)
                refusedAt.insert(i - k);
    ASSERT_TRUE(std::any_of(order.begin(), order.end(), [&](uint16_t reg) { return Acts(acting, reg); }))
        << "the routine writes registers the chip acts on";
    for (const size_t i : refusedAt) {
        const uint16_t refused = order[i];
        SCOPED_TRACE(::testing::Message() << "refusing the value of register 0x" << std::hex << refused << std::dec
                                          << ", write " << i << " of " << order.size());
        const RefusedRun byByte = RunRefusing(routine, false, refused);
        const RefusedRun batched = RunRefusing(routine, true, refused);
        // Byte by byte: every write before it, none after it.
        EXPECT_EQ(byByte.writes, std::vector(clean.writes.begin(), clean.writes.begin() + static_cast<ptrdiff_t>(i)));
        EXPECT_EQ(batched.result, byByte.result);
        EXPECT_EQ(batched.acting, byByte.acting) << "the writes the chip acts on are as byte by byte";
        for (const auto& [reg, value] : batched.writes) {
            if (Acts(acting, reg)) {
                EXPECT_LT(std::find(order.begin(), order.end(), reg) - order.begin(), static_cast<ptrdiff_t>(i))
                    << "an acting register after the refused one landed: 0x" << std::hex << reg;
            }
        }
        // Sent whole, only registers after it that merely store their values may differ.
        const std::set<uint16_t> after(order.begin() + static_cast<ptrdiff_t>(i) + 1, order.end());
        for (size_t a = 0; a < byByte.registers.size(); ++a) {
            if (batched.registers[a] == byByte.registers[a])
                continue;
            const auto reg = static_cast<uint16_t>(sim::Demodulator::FirstRegister + a);
            EXPECT_TRUE(after.count(reg)) << "register 0x" << std::hex << reg << " differs";
            EXPECT_FALSE(Acts(acting, reg)) << "register 0x" << std::hex << reg << " acts when written";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Routines, RefusedValue, ::testing::Range(size_t{0}, DemodRoutines().size()),
                         [](const ::testing::TestParamInfo<size_t>& p) {
                             std::string name;
                             for (const char c : DemodRoutines()[p.param].name)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

} // namespace
} // namespace ondrel::testing
