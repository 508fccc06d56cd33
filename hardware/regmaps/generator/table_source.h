#pragma once
// The two text formats behind the demodulator register tables, parsed into plain structures.
//
// A register map file lists a chip's registers in table order:
//     chip STV0910
//     entries 960
//     block A 82 MID FSKRLOSS        (id, entry count, first and last name; entries below belong to it)
//     0xF100: MID, DID               (first name at the address, each following name at the next one)
//     mirror B F P2_ P1_ 0x200       (B holds F's names with P2_ for P1_, each 0x200 below)
//
// An initial sequence file lists register writes in write order, with the facts they must meet:
//     chip STV0910
//     writes 643                     (total)
//     block A 70                     (writes that fall in a map block)
//     first DACR1@0xF113=0x00 ...    (the opening writes, in order)
//     last TSTTSRS@0xFF6D=0x00       (the closing writes, in order)
//     pin CFRICFG@0xF441=0xF8 ...    (a register's address and value)
//     moved X after Y                (X leaves map order and is written right after Y)
//     same B:P2_ F:P1_               (the two blocks write the same registers, prefixes aside)
//     DACR1 0x00                     (a write: register name and value)
//
// An overrides file lists how a variant of a sequence differs from it (the variant is named on the
// generator's command line):
//     chip STV0910
//     OUTCFG 0xFF                    (the register is written with this value instead)
//     P1_ACLCS2 skip                 (the register is not written)
// `#` starts a comment; blank lines are ignored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::regmapgen {

// One finding, reported as "file:line: error: message".
struct Diagnostic {
    std::string file;
    int line = 0;
    std::string message;
};
std::string FormatDiagnostic(const Diagnostic& d);

// A register's name: an upper-case letter, then upper-case letters, digits and underscores.
bool IsRegisterName(std::string_view s);
// A file's whole text; nothing when it cannot be read.
std::optional<std::string> ReadTextFile(const std::string& path);

struct MapEntry {
    std::string name;
    uint32_t address = 0;
    int line = 0;
    int block = -1; // index into RegisterMapSource::blocks, -1 outside any block
};

struct MapBlock {
    std::string id;
    int expectedEntries = 0;
    std::string firstName, lastName; // empty when not given
    int line = 0;
};

struct MirrorRule {
    std::string blockA, blockB, prefixA, prefixB;
    uint32_t offset = 0; // an entry of A sits this far below its counterpart in B
    int line = 0;
};

struct RegisterMapSource {
    std::string file;
    std::string chip;
    int chipLine = 0;
    int expectedEntries = -1;
    int entriesLine = 0;
    std::vector<MapEntry> entries;
    std::vector<MapBlock> blocks;
    std::vector<MirrorRule> mirrors;
};

struct Expectation {
    std::string name;
    std::optional<uint32_t> address;
    std::optional<uint32_t> value;
    int line = 0;
};

struct SequenceWrite {
    std::string name;
    uint32_t value = 0;
    int line = 0;
};

struct MovedRule {
    std::string name, after;
    int line = 0;
};

struct BlockWrites {
    std::string id;
    int count = 0;
    int line = 0;
};

struct SameWritesRule {
    std::string blockA, prefixA, blockB, prefixB;
    int line = 0;
};

struct InitSequenceSource {
    std::string file;
    std::string chip;
    int chipLine = 0;
    int expectedWrites = -1;
    int writesLine = 0;
    std::vector<BlockWrites> blockWrites;
    std::vector<Expectation> first, last, pins;
    std::vector<MovedRule> moved;
    std::vector<SameWritesRule> same;
    std::vector<SequenceWrite> writes;
};

struct OverrideLine {
    std::string name;
    std::optional<uint32_t> value; // nothing: the register is not written
    int line = 0;
};

struct OverrideSource {
    std::string file;
    std::string chip;
    int chipLine = 0;
    std::vector<OverrideLine> entries;
};

// Syntax errors go to `errors`; what could be read is returned either way.
RegisterMapSource ParseRegisterMap(std::string_view text, const std::string& file,
                                   std::vector<Diagnostic>& errors);
InitSequenceSource ParseInitSequence(std::string_view text, const std::string& file,
                                     std::vector<Diagnostic>& errors);
OverrideSource ParseOverrides(std::string_view text, const std::string& file, std::vector<Diagnostic>& errors);

} // namespace ondrel::regmapgen
