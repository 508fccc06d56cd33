// The register-table generator's checks: a sound pair of files passes and resolves to addresses; each
// kind of broken table is reported at the right file and line. Likewise the check of a header of register
// address constants against the maps.
#include "hardware/regmaps/generator/constants_check.h"
#include "hardware/regmaps/generator/header_writer.h"
#include "hardware/regmaps/generator/table_checks.h"
#include "hardware/regmaps/generator/table_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ondrel::regmapgen;

namespace {

const std::string kMap = R"(chip TEST
entries 8
block A 2 ID CFG
0xF100: ID, CFG
block B 3 P2_X P2_Z
0xF200: P2_X, P2_Y, P2_Z
block F 3 P1_X P1_Z
0xF400: P1_X, P1_Y, P1_Z
mirror B F P2_ P1_ 0x200
)";

const std::string kInit = R"(chip TEST
writes 5
block A 1
block B 2
block F 2
first CFG@0xF101=0x01
last P1_Z@0xF402=0x05
pin P2_X@0xF200=0x02
same B:P2_ F:P1_
CFG 0x01
P2_X 0x02
P2_Z 0x03
P1_X 0x04
P1_Z 0x05
)";

// Errors are kept as formatted text, so a test compares file, line and wording in one string.
struct CheckResult {
    std::vector<std::string> errors;
    std::vector<ResolvedWrite> writes;
};

// Runs the whole chain on one pair of texts. Each stage appends to the same list and the next
// stage runs whatever was found before, so one broken line may give several errors. The names
// t.map and t.init are what the expected messages start with.
CheckResult Check(const std::string& mapText, const std::string& initText)
{
    std::vector<Diagnostic> found;
    const RegisterMapSource map = ParseRegisterMap(mapText, "t.map", found);
    const InitSequenceSource seq = ParseInitSequence(initText, "t.init", found);
    CheckRegisterMap(map, found);
    CheckResult run;
    // The map is checked first, but its result does not gate this step: the writes are resolved
    // against the parsed map either way.
    run.writes = CheckInitSequence(map, seq, found);
    for (const Diagnostic& d : found)
        run.errors.push_back(FormatDiagnostic(d));
    return run;
}

// Changes the first occurrence only, in its own copy of the text. So the pattern must be long
// enough to hit the intended line: "P2_X 0x02" reaches the write and not the pin, which is spelled
// P2_X@0xF200=0x02.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    // A pattern that no longer occurs fails the test here; otherwise a case would quietly run on
    // the unbroken table. It is EXPECT because the ASSERT macros return without a value and cannot
    // be used in a function that returns one.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

TEST(RegmapGenerator, SoundTablesPassAndResolveAddresses)
{
    const CheckResult run = Check(kMap, kInit);
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(run.errors.empty()) << run.errors.front();
    // Must be ASSERT: the loop below indexes writes up to the expected size.
    ASSERT_EQ(run.writes.size(), 5u);
    // The addresses come from the map alone, since the write lines give just names and values.
    // P2_Z is third on the line starting at 0xF200, hence 0xF202.
    const std::vector<std::pair<uint16_t, uint8_t>> expected = {
        {0xF101, 0x01}, {0xF200, 0x02}, {0xF202, 0x03}, {0xF400, 0x04}, {0xF402, 0x05}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(run.writes[i].address, expected[i].first) << i;
        EXPECT_EQ(run.writes[i].value, expected[i].second) << i;
    }
}

// The map lists P2_Z before P1_X, so writing it after P1_X is accepted only with a matching
// "moved" line.
TEST(RegmapGenerator, DeclaredMoveIsTheOnlyWayOutOfMapOrder)
{
    // The inner call swaps the two writes and the outer one declares the move. The same registers
    // are still written, so the block counts, the total and the "same" rule hold unchanged.
    const std::string moved = Replace(Replace(kInit, "P2_Z 0x03\nP1_X 0x04\n", "P1_X 0x04\nP2_Z 0x03\n"),
                                      "same B:P2_ F:P1_\n", "same B:P2_ F:P1_\nmoved P2_Z after P1_X\n");
    EXPECT_TRUE(Check(kMap, moved).errors.empty());

    const std::string misplaced = Replace(moved, "moved P2_Z after P1_X", "moved P2_Z after CFG");
    const CheckResult run = Check(kMap, misplaced);
    // Exactly one error is wanted: a misplaced move must not also be reported as a break of map
    // order.
    ASSERT_EQ(run.errors.size(), 1u);
    EXPECT_EQ(run.errors[0], "t.init:14: error: P2_Z must be written right after CFG (line 11)");
}

TEST(RegmapGenerator, BrokenTablesAreReportedWhereTheyBreak)
{
    // Each case breaks one of the two texts and passes the other one intact, so the expected
    // message can be traced to a single edit.
    struct Case {
        const char* what;
        std::string map, init;
        std::string expected; // one of the reported lines
    };
    const std::vector<Case> cases = {
        {"map count", Replace(kMap, "entries 8", "entries 9"), kInit,
         "t.map:2: error: the map has 8 entries, expected 9"},
        {"block count", Replace(kMap, "block B 3", "block B 4"), kInit,
         "t.map:5: error: block B has 3 entries, expected 4"},
        {"block start", Replace(kMap, "block F 3 P1_X", "block F 3 P1_Y"), kInit,
         "t.map:7: error: block F starts with P1_X, expected P1_Y"},
        {"name twice", Replace(kMap, "0xF100: ID, CFG", "0xF100: ID, CFG\n0xF1F0: P2_Y"), kInit,
         "t.map:7: error: P2_Y is listed twice (first at line 5)"},
        {"address twice", Replace(kMap, "0xF100: ID, CFG", "0xF100: ID\n0xF100: CFG"), kInit,
         "t.map:5: error: 0xF100 is given to both ID (line 4) and CFG"},
        {"outside the register space", Replace(kMap, "0xF100: ID, CFG", "0x0F00: ID, CFG"), kInit,
         "t.map:4: error: ID at 0x0F00 is outside the register space 0xF000-0xFFFF"},
        {"mirror names", Replace(kMap, "P1_X, P1_Y, P1_Z", "P1_X, P1_Q, P1_Z"), kInit,
         "t.map:6: error: P2_Y at 0xF201 does not mirror P1_Q at 0xF401 (line 8): expected P2_Q at 0xF201"},
        {"mirror offset", Replace(kMap, "0xF200: P2_X", "0xF300: P2_X"), kInit,
         "t.map:6: error: P2_X at 0xF300 does not mirror P1_X at 0xF400 (line 8): expected P2_X at 0xF200"},
        {"unknown register", kMap, Replace(kInit, "P2_Z 0x03", "P2_W 0x03"),
         "t.init:12: error: P2_W is not in the TEST map"},
        {"written twice", kMap, Replace(kInit, "P2_Z 0x03", "P2_Z 0x03\nP2_Z 0x03"),
         "t.init:13: error: P2_Z is written twice (first at line 12)"},
        {"map order", kMap, Replace(kInit, "P2_X 0x02\nP2_Z 0x03", "P2_Z 0x03\nP2_X 0x02"),
         "t.init:12: error: P2_X is out of map order: the map lists it before P2_Z (line 11)"},
        {"total", kMap, Replace(kInit, "writes 5", "writes 6"), "t.init:2: error: the sequence has 5 writes, expected 6"},
        {"block writes", kMap, Replace(kInit, "block A 1", "block A 2"), "t.init:3: error: block A has 1 writes, expected 2"},
        {"first write", kMap, Replace(kInit, "first CFG", "first ID"),
         "t.init:10: error: write 1 is CFG, expected ID (first writes at line 6)"},
        {"last write value", kMap, Replace(kInit, "P1_Z 0x05", "P1_Z 0x06"),
         "t.init:14: error: P1_Z is written as 0x06 but must be 0x05 (among the last writes at line 7)"},
        {"pinned value", kMap, Replace(kInit, "P2_X 0x02", "P2_X 0x20"),
         "t.init:11: error: P2_X is written as 0x20 but must be 0x02 (pinned at line 8)"},
        {"pinned address", kMap, Replace(kInit, "P2_X@0xF200", "P2_X@0xF201"),
         "t.init:8: error: P2_X is at 0xF200 in the map (line 6), expected 0xF201"},
        {"pinned but not written", kMap, Replace(kInit, "pin P2_X@0xF200=0x02", "pin P2_Y=0x02"),
         "t.init:8: error: P2_Y is pinned but not written"},
        {"paths differ", kMap, Replace(kInit, "P1_X 0x04", "P1_Y 0x04"),
         "t.init:9: error: block B writes P2_X but block F does not write P1_X"},
        {"other chip", kMap, Replace(kInit, "chip TEST", "chip OTHER"),
         "t.init:1: error: the sequence is for OTHER but the map t.map is for TEST"},
        {"value not a byte", kMap, Replace(kInit, "P2_Z 0x03", "P2_Z 0x103"),
         "t.init:12: error: '0x103' is not a byte value for P2_Z"},
        {"unknown line", kMap, Replace(kInit, "same B:P2_", "sane B:P2_"),
         "t.init:9: error: unknown line 'sane' (expected chip, writes, block, first, last, pin, moved, same or a write)"},
        {"bad map address", Replace(kMap, "0xF100:", "0xG100:"), kInit, "t.map:4: error: '0xG100:' is not an address"},
    };
    // The expected line has to be among the errors but need not be the only one, because a single
    // edit can upset several rules: a repeated name also changes the entry counts.
    for (const Case& c : cases) {
        const CheckResult run = Check(c.map, c.init);
        bool seen = false;
        for (const std::string& e : run.errors)
            seen = seen || e == c.expected;
        std::string all;
        for (const std::string& e : run.errors)
            all += "\n  " + e;
        // Prints all reported lines, so a reworded or shifted message can be told from a missing
        // one.
        EXPECT_TRUE(seen) << c.what << ": expected\n  " << c.expected << "\ngot:" << all;
    }
}

// Paths are given with a directory to show that the header names the files without it. The
// searches pin the exact text of the first rows, including spacing and the register name after
// each write, so a change of layout in the writer has to be matched here.
TEST(RegmapGenerator, HeaderHoldsBothTablesInOrder)
{
    std::vector<Diagnostic> errors;
    const RegisterMapSource map = ParseRegisterMap(kMap, "dir/test.map", errors);
    const InitSequenceSource seq = ParseInitSequence(kInit, "dir/test.init", errors);
    const auto writes = CheckInitSequence(map, seq, errors);
    // Stops before generating, so the header is built from tables that gave no diagnostics.
    ASSERT_TRUE(errors.empty());
    const std::string header = GeneratedTablesHeader("Test", map, seq.file, writes);
    EXPECT_NE(header.find("from test.map and test.init"), std::string::npos);
    EXPECT_NE(header.find("inline constexpr RegisterMapEntry kTestMap[8] = {\n    {\"ID\", 0xF100},\n    {\"CFG\", 0xF101},"),
              std::string::npos);
    EXPECT_NE(header.find("inline constexpr RegisterWrite kTestInit[5] = {\n    {0xF101, 0x01}, // CFG\n    {0xF200, 0x02}, // P2_X"),
              std::string::npos);
}

namespace {

// Keeps the resolved overrides beside the formatted errors, for the passing and the failing tests
// alike.
struct OverrideRun {
    std::vector<std::string> errors;
    std::vector<ResolvedOverride> overrides;
};

// Resolves the sound sequence first and then checks the override text against those writes, since
// an override must name a register the sequence writes.
OverrideRun CheckVariant(const std::string& text)
{
    std::vector<Diagnostic> found;
    const RegisterMapSource map = ParseRegisterMap(kMap, "t.map", found);
    const InitSequenceSource seq = ParseInitSequence(kInit, "t.init", found);
    const auto writes = CheckInitSequence(map, seq, found);
    // Has to come before the overrides are parsed: it shows that whatever the list holds
    // afterwards stems from the override text.
    EXPECT_TRUE(found.empty());
    const OverrideSource source = ParseOverrides(text, "t.bench.overrides", found);
    OverrideRun run;
    run.overrides = CheckOverrides(map, writes, source, found);
    for (const Diagnostic& d : found)
        run.errors.push_back(FormatDiagnostic(d));
    return run;
}

} // namespace

// The overrides stay in the order of their own text: P2_Z comes first although the sequence writes
// CFG earlier.
TEST(RegmapGenerator, OverridesResolveToTheSequencesRegisters)
{
    const OverrideRun run = CheckVariant("chip TEST\nP2_Z 0x13\nCFG skip\n");
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    ASSERT_EQ(run.overrides.size(), 2u);
    EXPECT_EQ(run.overrides[0].address, 0xF202);
    EXPECT_EQ(run.overrides[0].value, std::optional<uint8_t>(0x13));
    EXPECT_EQ(run.overrides[1].address, 0xF101);
    // "skip" resolves to an empty optional, which differs from a value of 0x00: an optional
    // holding zero would test true here.
    EXPECT_FALSE(run.overrides[1].value);

    std::vector<Diagnostic> errors;
    const RegisterMapSource map = ParseRegisterMap(kMap, "dir/test.map", errors);
    const auto writes = CheckInitSequence(map, ParseInitSequence(kInit, "dir/test.init", errors), errors);
    // The variant name "bench" is capitalised into the array name kTestBenchOverrides, and its
    // file is added to the list of sources.
    const std::string header =
        GeneratedTablesHeader("Test", map, "dir/test.init", writes, {{"bench", "dir/test.bench.overrides", run.overrides}});
    EXPECT_NE(header.find("from test.map and test.init, test.bench.overrides"), std::string::npos);
    // The third field tells whether there is a value. A skipped register is written as 0x00 with
    // false, so the 0x00 must not be read as a value to write.
    EXPECT_NE(header.find("inline constexpr RegisterOverride kTestBenchOverrides[2] = {\n"
                          "    {0xF202, 0x13, true}, // P2_Z\n    {0xF101, 0x00, false}, // CFG\n};"),
              std::string::npos)
        << header;
}

// These texts are written out whole rather than edited from a sound one, so the line numbers can
// be read off directly.
TEST(RegmapGenerator, BrokenOverridesAreReportedWhereTheyBreak)
{
    struct Case {
        const char* text;
        std::string expected;
    };
    // P2_W is not in the map and P2_Y is in the map but not written; both get the same message, as
    // the check is against the sequence. 0x03 is refused for P2_Z because it equals the sequence's
    // own value and would change nothing. 0x100 is the first number too large for a byte.
    const Case cases[] = {
        {"chip TEST\nP2_W 0x01\n", "t.bench.overrides:2: error: P2_W is not written by the TEST sequence"},
        {"chip TEST\nP2_Y 0x01\n", "t.bench.overrides:2: error: P2_Y is not written by the TEST sequence"},
        {"chip TEST\nP2_Z 0x01\nP2_Z skip\n", "t.bench.overrides:3: error: P2_Z is overridden twice (first at line 2)"},
        {"chip TEST\nP2_Z 0x03\n",
         "t.bench.overrides:2: error: P2_Z is overridden with the value the sequence writes (0x03)"},
        {"chip OTHER\nP2_Z 0x01\n", "t.bench.overrides:1: error: the overrides are for OTHER but the map t.map is for TEST"},
        {"chip TEST\nP2_Z 0x100\n", "t.bench.overrides:2: error: '0x100' is not a byte value (or skip) for P2_Z"},
        {"chip TEST\nP2_Z\n", "t.bench.overrides:2: error: an override is 'NAME VALUE' or 'NAME skip'"},
        {"chip TEST\n", "t.bench.overrides:1: error: no overrides"},
        {"P2_Z 0x01\n", "t.bench.overrides:1: error: no 'chip' line"},
    };
    for (const Case& c : cases) {
        const OverrideRun run = CheckVariant(c.text);
        EXPECT_NE(std::find(run.errors.begin(), run.errors.end(), c.expected), run.errors.end())
            << c.text << "got: " << ::testing::PrintToString(run.errors);
    }
}

namespace {

// A second chip's map: its per-path registers carry no prefix, and one of them has a name of its own.
const std::string kOtherMap = R"(chip OTHER
entries 4
0xF100: ID, SETUP
0xF400: X, YALT
)";

const std::string kConstants = R"(// Not code: constexpr in a comment is passed over.
inline constexpr uint16_t ID = 0xF100;
inline constexpr uint16_t CFG = 0xF101; // TEST only
inline constexpr uint16_t X = 0xF400;   // P1_X on TEST, X on OTHER
inline constexpr uint16_t P2_Z = 0xF202;
inline constexpr uint16_t Y = 0xF401; // named Y (TEST), YALT (OTHER)
)";

// The default argument lets most cases vary the header alone; a case can pass another second map
// to move a register there.
std::vector<std::string> CheckConstants(const std::string& header, const std::string& otherMap = kOtherMap)
{
    std::vector<Diagnostic> found;
    const std::vector<RegisterMapSource> maps = {ParseRegisterMap(kMap, "t.map", found),
                                                 ParseRegisterMap(otherMap, "o.map", found)};
    // Both maps must parse without errors first, so the returned list holds findings about the
    // constants only.
    EXPECT_TRUE(found.empty());
    // The header is parsed as an argument, so its syntax errors are already in the list when the
    // comparison with the maps adds its own.
    CheckRegisterConstants(ParseRegisterConstants(header, "r.h", found), maps, found);
    std::vector<std::string> errors;
    for (const Diagnostic& d : found)
        errors.push_back(FormatDiagnostic(d));
    return errors;
}

} // namespace

TEST(RegmapGenerator, RegisterConstantsMatchTheMapsByNameAndAddress)
{
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // errors.
    EXPECT_EQ(CheckConstants(kConstants), std::vector<std::string>{});
    std::vector<Diagnostic> errors;
    const ConstantsSource parsed = ParseRegisterConstants(kConstants, "r.h", errors);
    // Five constants from six lines: the leading comment mentions constexpr but must not yield a
    // constant or an error.
    ASSERT_EQ(parsed.constants.size(), 5u);
    EXPECT_EQ(parsed.constants[4].name, "Y");
    EXPECT_EQ(parsed.constants[4].address, 0xF401u);
    EXPECT_EQ(parsed.constants[4].line, 6);
    // One entry for each name in the "named" comment, in the order written, each with its own list
    // of chips.
    ASSERT_EQ(parsed.constants[4].named.size(), 2u);
    EXPECT_EQ(parsed.constants[4].named[1].name, "YALT");
    EXPECT_EQ(parsed.constants[4].named[1].chips, std::vector<std::string>{"OTHER"});
}

// Covers wrong addresses on either side, names found in no map, faulty "named" comments and
// declarations of another form.
TEST(RegmapGenerator, RegisterConstantsThatDifferFromTheMapsAreReportedByLine)
{
    struct Case {
        std::string header, otherMap;
        std::string expected;
    };
    // "0xF100 + 1" equals the right address 0xF101 but is still refused, since the declaration
    // must give a plain hex literal. Dropping "inline" is refused in the same way. In the SETUP
    // case the name does exist in the OTHER map, but at 0xF101, so the address comparison reports
    // it.
    const Case cases[] = {
        {Replace(kConstants, "ID = 0xF100", "ID = 0xF102"), kOtherMap,
         "r.h:2: error: ID is 0xF102 but ID is 0xF100 in the TEST register map"},
        {kConstants, Replace(kOtherMap, "0xF400: X", "0xF500: X"),
         "r.h:4: error: X is 0xF400 but X is 0xF500 in the OTHER register map"},
        {Replace(kConstants, "P2_Z = 0xF202", "P2_Z = 0xF402"), kOtherMap,
         "r.h:5: error: P2_Z is 0xF402 but P2_Z is 0xF202 in the TEST register map"},
        {Replace(kConstants, "CFG =", "CFGG ="), kOtherMap,
         "r.h:3: error: CFGG is a register of none of the register maps (TEST, OTHER); a register named otherwise "
         "there is given with 'named NAME (CHIP)'"},
        {Replace(kConstants, "YALT (OTHER)", "YALT (THIRD)"), kOtherMap,
         "r.h:6: error: no register map of chip THIRD (there are TEST, OTHER)"},
        {Replace(kConstants, "YALT (OTHER)", "YALTT (OTHER)"), kOtherMap,
         "r.h:6: error: the OTHER register map has no register YALTT"},
        {Replace(kConstants, "Y (TEST), YALT (OTHER)", "Y (TEST), SETUP (OTHER)"), kOtherMap,
         "r.h:6: error: Y is 0xF401 but SETUP is 0xF101 in the OTHER register map"},
        {Replace(kConstants, "= 0xF101;", "= 0xF100 + 1;"), kOtherMap,
         "r.h:3: error: expected 'inline constexpr uint16_t NAME = 0xADDRESS;'"},
        {Replace(kConstants, "inline constexpr uint16_t X", "constexpr uint16_t X"), kOtherMap,
         "r.h:4: error: expected 'inline constexpr uint16_t NAME = 0xADDRESS;'"},
        {Replace(kConstants, "named Y (TEST), YALT (OTHER)", "named Y TEST"), kOtherMap,
         "r.h:6: error: expected 'named NAME (CHIP[, CHIP]...)[, NAME (CHIP...)]...'"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> errors = CheckConstants(c.header, c.otherMap);
        EXPECT_NE(std::find(errors.begin(), errors.end(), c.expected), errors.end())
            << c.expected << "\ngot: " << ::testing::PrintToString(errors);
    }
}
