// The initial register sequences as sent through a register writer: every entry in table order to the
// given demodulator address, nothing after a failed write, the same list on every run. The sequences
// against the simulated demodulator are tested with the register layer.
#include "hardware/regmaps/init_sequences.h"
#include "hardware/regmaps/register_effects.h"
#include "hardware/regmaps/register_maps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

using namespace ondrel::hw;

namespace {

using Write = std::tuple<uint8_t, uint16_t, uint8_t>; // I2C address, register, value

// Records every write; the one numbered `failAt` (from 0) reports failure.
struct RecordingWriter {
    std::vector<Write> seen;
    // Counted from 0; left empty, every write reports success.
    std::optional<size_t> failAt;

    DemodRegisterWriter writer()
    {
        // The lambda holds a pointer to this recorder, so the recorder has to stay alive and in
        // place for as long as the writer is used.
        return [this](uint8_t i2c, uint16_t reg, uint8_t value) {
            // Recorded before the outcome is decided, so a refused write also appears in `seen`.
            seen.emplace_back(i2c, reg, value);
            // After the append the size is the write's number plus one: `failAt` 0 trips at size
            // 1. Only that one write fails and later ones succeed again, so a routine that carried
            // on would be caught by the extra entries.
            return !(failAt && seen.size() == *failAt + 1);
        };
    }
};

// One row of expectations per demodulator. The counts and end entries are literals kept apart from
// the tables, so a row dropped from or added to a table fails here even though the other checks
// take their expected data from that same table.
struct Chip {
    const char* name;
    bool (*init)(const DemodRegisterWriter&, uint8_t);
    bool (*initInRuns)(const DemodRegisterRunWriter&, uint8_t);
    std::span<const RegisterWrite> (*sequence)();
    std::span<const RegisterMapEntry> (*map)();
    size_t writes, mapEntries;
    // Of `first` only the address is compared; of `last` both address and value.
    RegisterWrite first, last;
};

// Each init function is named twice because it is overloaded: the type of the member being filled
// selects the single-write or the run version. The variants test picks its chips by index, so the
// order of these rows matters.
const Chip kChips[] = {
    {"STV0903", InitStv0903Registers, InitStv0903Registers, Stv0903InitSequence, Stv0903RegisterMap, 274, 405, {0xF113, 0x00}, {0xFF67, 0x00}},
    {"STV0913", InitStv0913Registers, InitStv0913Registers, Stv0913InitSequence, Stv0913RegisterMap, 273, 408, {0xF113, 0x00}, {0xFF48, 0x00}},
    {"STV0910", InitStv0910Registers, InitStv0910Registers, Stv0910InitSequence, Stv0910RegisterMap, 643, 960, {0xF113, 0x00}, {0xFF6D, 0x00}},
};

// The first `count` entries as a recorder would see them. The index is not checked, so `count`
// must not exceed the sequence's size.
std::vector<Write> Expected(std::span<const RegisterWrite> sequence, uint8_t i2c, size_t count)
{
    std::vector<Write> out;
    for (size_t i = 0; i < count; ++i)
        out.emplace_back(i2c, sequence[i].address, sequence[i].value);
    return out;
}

// Gives the first entry with that name, or 0 when the map has none, so a wrong name shows up as a
// mismatch wherever a real address is expected.
uint16_t AddressOf(std::span<const RegisterMapEntry> map, std::string_view name)
{
    const auto it = std::find_if(map.begin(), map.end(), [&](const RegisterMapEntry& e) { return e.name == name; });
    return it == map.end() ? 0 : it->address;
}

} // namespace

TEST(InitSequences, SendTheWholeTableInOrderToTheGivenAddress)
{
    for (const Chip& chip : kChips) {
        SCOPED_TRACE(chip.name);
        const auto sequence = chip.sequence();
        // An assertion rather than an expectation, because front() and back() below need a
        // sequence that is not empty.
        ASSERT_EQ(sequence.size(), chip.writes);
        EXPECT_EQ(sequence.front().address, chip.first.address);
        EXPECT_EQ(sequence.back().address, chip.last.address);
        EXPECT_EQ(sequence.back().value, chip.last.value);

        RecordingWriter recorder;
        EXPECT_TRUE(chip.init(recorder.writer(), 0x68));
        EXPECT_EQ(recorder.seen, Expected(sequence, 0x68, sequence.size()));

        // Nothing depends on a previous run or on anything read back.
        RecordingWriter again;
        EXPECT_TRUE(chip.init(again.writer(), 0x68));
        EXPECT_EQ(again.seen, recorder.seen);
    }
}

TEST(InitSequences, StopAtTheFirstFailedWrite)
{
    for (const Chip& chip : kChips) {
        const auto sequence = chip.sequence();
        // The first, a middle and the last write: 0, 137 and 273 for the 274 writes of the
        // STV0903. The last one shows that a failure with nothing left to send is still reported.
        for (const size_t k : {size_t{0}, sequence.size() / 2, sequence.size() - 1}) {
            SCOPED_TRACE(std::string(chip.name) + " failing write " + std::to_string(k));
            RecordingWriter recorder;
            recorder.failAt = k;
            EXPECT_FALSE(chip.init(recorder.writer(), 0x6A));
            // The refused write is itself recorded, hence k + 1 entries: failing write 137 leaves
            // 138.
            EXPECT_EQ(recorder.seen, Expected(sequence, 0x6A, k + 1));
        }
    }
}

TEST(InitSequences, WithoutAWriterNothingIsSentAndTheRoutineFails)
{
    for (const Chip& chip : kChips)
        EXPECT_FALSE(chip.init(DemodRegisterWriter{}, 0x68)) << chip.name;
}

TEST(InitSequences, EveryWriteTargetsARegisterOfTheChipsMap)
{
    for (const Chip& chip : kChips) {
        SCOPED_TRACE(chip.name);
        const auto map = chip.map();
        ASSERT_EQ(map.size(), chip.mapEntries);
        // Matched by address alone, since the entries of a sequence carry no names.
        for (const RegisterWrite& w : chip.sequence())
            EXPECT_TRUE(std::any_of(map.begin(), map.end(), [&](const RegisterMapEntry& e) { return e.address == w.address; }))
                << std::hex << w.address;
    }
}

TEST(InitSequences, TheBenchAndCheckerVariantsChangeOnlyTheirRegisters)
{
    // What an override table should do to a chip's sequence, by register name: `changed` gives the
    // new values, `left` the registers that are not written at all.
    struct Variant {
        const Chip& chip;
        std::span<const RegisterOverride> (*overrides)();
        std::vector<std::pair<std::string_view, uint8_t>> changed;
        std::vector<std::string_view> left;
    };
    const Variant variants[] = {
        {kChips[0], Stv0903BenchOverrides, {{"TMGTHRISE", 0x20}}, {}},
        {kChips[1], Stv0913BenchOverrides, {{"TMGTHRISE", 0x1E}}, {}},
        {kChips[2],
         Stv0910BenchOverrides,
         {{"P1_TMGTHRISE", 0x1E}, {"P2_TMGTHRISE", 0x1E}, {"OUTCFG", 0xFF}, {"P2_CFRICFG", 0xF9}, {"P2_TMGCFG", 0xD2},
          {"P1_PDELCTRL2", 0x20}},
         {"P1_ACLCS2", "P2_ACLCS2", "P1_BCLCS2", "P2_BCLCS2"}},
        {kChips[0], Stv0903CheckerOverrides, {{"TMGTHRISE", 0x18}}, {}},
        {kChips[1], Stv0913CheckerOverrides, {{"TMGTHRISE", 0x18}}, {}},
        {kChips[2], Stv0910CheckerOverrides, {{"P1_TMGTHRISE", 0x18}, {"P2_TMGTHRISE", 0x18}}, {}},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.chip.name);
        RecordingWriter recorder;
        ASSERT_TRUE(WriteRegisterSequence(v.chip.sequence(), recorder.writer(), 0xD2, v.overrides()));
        // The receiver's sequence, but for the changed values and the writes left out.
        std::vector<Write> expected;
        const auto map = v.chip.map();
        // The expected list is built from the plain sequence, so it also proves that the overrides
        // neither move a write nor add one.
        for (const RegisterWrite& w : v.chip.sequence()) {
            uint8_t value = w.value;
            bool skipped = false;
            // Names are resolved through the chip's own map, and the new value applies at every
            // place where the sequence writes that address.
            for (const auto& [name, changed] : v.changed)
                if (AddressOf(map, name) == w.address)
                    value = changed;
            for (std::string_view name : v.left)
                skipped = skipped || AddressOf(map, name) == w.address;
            if (!skipped)
                expected.emplace_back(0xD2, w.address, value);
        }
        // Holds as long as each register left out occurs once in the sequence: for the STV0910
        // bench, 643 - 4 = 639 writes.
        EXPECT_EQ(recorder.seen.size(), v.chip.writes - v.left.size());
        EXPECT_EQ(recorder.seen, expected);
        // An override that repeats the sequence's own value would not show in the writes; the
        // count reveals it. The STV0910 bench has 6 + 4 = 10.
        EXPECT_EQ(v.overrides().size(), v.changed.size() + v.left.size());
    }
}

TEST(InitSequences, RunsHandEveryRegisterThatActsOverAlone)
{
    for (const Chip& chip : kChips) {
        SCOPED_TRACE(chip.name);
        const auto map = chip.map();
        // The binary searches below rely on this list being in ascending order.
        const std::vector<uint16_t> acting = RegistersActingWhenWritten(map);
        // Among them the resets, the clock, the repeater and the demodulator's command.
        for (const std::string_view name : {"TSTRES0", "SYNTCTRL", "STOPCLK2", "I2CCFG", "LDPCERR1", "LDPCERR0"})
            EXPECT_TRUE(std::binary_search(acting.begin(), acting.end(), AddressOf(map, name))) << name;
        for (const std::string_view name : {"AGC1REF", "MODCODLST1", "TSSPEED", "ERRCNT12"})
            EXPECT_FALSE(std::binary_search(acting.begin(), acting.end(), AddressOf(map, name))) << name;

        std::vector<std::vector<RegisterWrite>> runs;
        const DemodRegisterRunWriter record = [&](uint8_t i2c, std::span<const RegisterWrite> run) {
            EXPECT_EQ(i2c, 0xD2);
            // Copied, because the span does not own the entries it shows.
            runs.emplace_back(run.begin(), run.end());
            // The writer answers with the number of registers that went through; the full size
            // means success.
            return run.size();
        };
        ASSERT_TRUE(chip.initInRuns(record, 0xD2));
        std::vector<Write> seen;
        size_t alone = 0;
        for (const auto& run : runs) {
            for (const RegisterWrite& w : run) {
                seen.emplace_back(0xD2, w.address, w.value);
                // A register that acts when written must be the only one in its run.
                if (std::binary_search(acting.begin(), acting.end(), w.address)) {
                    EXPECT_EQ(run.size(), 1u) << std::hex << w.address;
                    ++alone;
                }
            }
        }
        // Joined end to end, the runs must give the same writes in the same order as the
        // single-write routine.
        EXPECT_EQ(seen, Expected(chip.sequence(), 0xD2, chip.sequence().size()));
        // Keeps the check above from passing merely because no acting register was met.
        EXPECT_GT(alone, 5u);
        // For the 274 writes of the STV0903 this allows at most 136 runs, so sending everything
        // singly would fail.
        EXPECT_LT(runs.size(), chip.writes / 2) << "the registers that only store their values go together";

        // A run that does not go through ends the sequence there.
        size_t calls = 0;
        const DemodRegisterRunWriter failing = [&](uint8_t, std::span<const RegisterWrite> run) {
            // The third run comes back one register short, which has to count as a failure just as
            // a refused write does; the count of 3 below shows that no fourth run was offered.
            return ++calls == 3 ? run.size() - 1 : run.size();
        };
        EXPECT_FALSE(chip.initInRuns(failing, 0xD2));
        EXPECT_EQ(calls, 3u);
    }
}

TEST(RegisterMaps, KeepTheirOwnAddressesAndOrder)
{
    // The auxiliary-clock prescaler sits beside its divider, inside the register space.
    EXPECT_EQ(AddressOf(Stv0903RegisterMap(), "ACRPRESC"), 0xF1AC);
    EXPECT_EQ(AddressOf(Stv0913RegisterMap(), "ACRPRESC"), 0xF71E);
    EXPECT_EQ(AddressOf(Stv0910RegisterMap(), "P1_ACRPRESC"), 0xF71E);
    // The same register on path 2, 0x40 above path 1's.
    EXPECT_EQ(AddressOf(Stv0910RegisterMap(), "P2_ACRPRESC"), 0xF75E);
    // A name shared by two maps keeps each map's address.
    EXPECT_EQ(AddressOf(Stv0903RegisterMap(), "AGCRF1CFG"), 0xF152);
    // The address that the STV0903 map calls AGCRF1CFG, under another name here.
    EXPECT_EQ(AddressOf(Stv0910RegisterMap(), "GPIO18CFG"), 0xF152);
    // Path 2's registers come before path 1's in the STV0910 map.
    const auto map = Stv0910RegisterMap();
    // Index of the first entry with that name; a missing name gives the map's size, which as the
    // left operand fails the comparisons below.
    const auto position = [&](std::string_view name) {
        return std::find_if(map.begin(), map.end(), [&](const RegisterMapEntry& e) { return e.name == name; }) - map.begin();
    };
    EXPECT_LT(position("P2_IQCONST"), position("P1_IQCONST"));
    EXPECT_LT(position("P2_ACRDIV"), position("P1_IQCONST"));
}
