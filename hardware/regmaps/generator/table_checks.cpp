/*
 * Checks a parsed register map, an initial write sequence and its overrides against the rules
 * their sources declare, and resolves register names to addresses. CheckRegisterMap only reports;
 * CheckInitSequence looks names up in the map and returns the resolved writes, which
 * CheckOverrides takes as its base. Findings go through a Reporter into the caller's vector and
 * checking mostly carries on, so a returned list can be incomplete once something was reported.
 * The generator's main therefore runs the three in this order and stops using results when the
 * vector is not empty.
 */
#include "hardware/regmaps/generator/table_checks.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>

namespace ondrel::regmapgen {

namespace {

std::string Hex(uint32_t value, int digits)
{
    char text[16];
    // The star takes the width from digits, and it is a minimum: Hex(0x5, 2) gives 0x05, while a
    // larger value is printed in full.
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

std::string Address(uint32_t a) { return Hex(a, 4); }
std::string Byte(uint32_t v) { return Hex(v, 2); }

// Holds references, so the file name and the error vector must outlive it. The call operator can
// be const because it changes the vector referred to, not the Reporter.
struct Reporter {
    const std::string& file;
    std::vector<Diagnostic>& errors;
    void operator()(int line, std::string message) const { errors.push_back({file, line, std::move(message)}); }
};

// Returns the position in map.blocks, which is the number the entries carry in their block field,
// or -1 for an unknown id. If an id is declared twice the first block is found.
int FindBlock(const RegisterMapSource& map, const std::string& id)
{
    for (size_t i = 0; i < map.blocks.size(); ++i)
        if (map.blocks[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Keeps the order of the map, which the first and last name checks and the pairing in CheckMirror
// rely on. The pointers refer into map.entries and last only as long as that vector is unchanged.
std::vector<const MapEntry*> EntriesOf(const RegisterMapSource& map, int block)
{
    std::vector<const MapEntry*> out;
    for (const MapEntry& e : map.entries)
        if (e.block == block)
            out.push_back(&e);
    return out;
}

// A string shorter than the prefix compares unequal, so no length test is needed; an empty prefix
// matches everything.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Pairs the entries of the two blocks by position. With the prefixes P2_ and P1_ and an offset of
// 0x200, P2_X at 0xF200 must be matched by P1_X at 0xF400.
void CheckMirror(const RegisterMapSource& map, const MirrorRule& rule, const Reporter& report)
{
    const int a = FindBlock(map, rule.blockA), b = FindBlock(map, rule.blockB);
    if (a < 0 || b < 0) {
        report(rule.line, "mirror names an unknown block '" + (a < 0 ? rule.blockA : rule.blockB) + "'");
        return;
    }
    const auto entriesA = EntriesOf(map, a), entriesB = EntriesOf(map, b);
    // The loop below indexes both lists with one counter, so unequal sizes have to end the check
    // here.
    if (entriesA.size() != entriesB.size()) {
        report(rule.line, "blocks " + rule.blockA + " and " + rule.blockB + " differ in size (" +
                              std::to_string(entriesA.size()) + " and " + std::to_string(entriesB.size()) + ")");
        return;
    }
    for (size_t i = 0; i < entriesA.size(); ++i) {
        const MapEntry& ea = *entriesA[i];
        const MapEntry& eb = *entriesB[i];
        const bool prefixed = StartsWith(ea.name, rule.prefixA) && StartsWith(eb.name, rule.prefixB);
        // The name block A should have, built from B's name with the prefix exchanged. It stays
        // empty when a prefix is missing, and the next condition then fails on that alone.
        const std::string expected = prefixed ? rule.prefixA + eb.name.substr(rule.prefixB.size()) : "";
        if (!prefixed || ea.name != expected || ea.address + rule.offset != eb.address) {
            // Reported at A's entry, with the expected values worked back from B: B's address less
            // the offset.
            report(ea.line, ea.name + " at " + Address(ea.address) + " does not mirror " + eb.name + " at " +
                                Address(eb.address) + " (line " + std::to_string(eb.line) + "): expected " +
                                (prefixed ? expected : rule.prefixA + "...") + " at " +
                                Address(eb.address - rule.offset));
            return; // one finding per rule: the rest usually follows from it
        }
    }
}

} // namespace

void CheckRegisterMap(const RegisterMapSource& map, std::vector<Diagnostic>& errors)
{
    const Reporter report{map.file, errors};
    if (map.chip.empty())
        report(1, "no 'chip' line");
    // A negative count means that the source gave none; zero is a real expectation and is
    // compared.
    if (map.expectedEntries < 0)
        report(1, "no 'entries' line");
    else if (static_cast<int>(map.entries.size()) != map.expectedEntries)
        report(map.entriesLine, "the map has " + std::to_string(map.entries.size()) + " entries, expected " +
                                    std::to_string(map.expectedEntries));

    std::set<std::string> blockIds;
    for (size_t i = 0; i < map.blocks.size(); ++i) {
        const MapBlock& block = map.blocks[i];
        if (!blockIds.insert(block.id).second)
            report(block.line, "block " + block.id + " is declared twice");
        // Entries are gathered by block position, not id, so a block declared twice still has its
        // own entries counted.
        const auto entries = EntriesOf(map, static_cast<int>(i));
        if (static_cast<int>(entries.size()) != block.expectedEntries)
            report(block.line, "block " + block.id + " has " + std::to_string(entries.size()) + " entries, expected " +
                                   std::to_string(block.expectedEntries));
        // The placeholder avoids calling front() or back() on an empty list and reads sensibly in
        // the messages below.
        const std::string first = entries.empty() ? "nothing" : entries.front()->name;
        const std::string last = entries.empty() ? "nothing" : entries.back()->name;
        // The first and last names are optional; an empty one sets no condition.
        if (!block.firstName.empty() && first != block.firstName)
            report(block.line, "block " + block.id + " starts with " + first + ", expected " + block.firstName);
        if (!block.lastName.empty() && last != block.lastName)
            report(block.line, "block " + block.id + " ends with " + last + ", expected " + block.lastName);
    }

    std::unordered_map<std::string, const MapEntry*> byName;
    std::map<uint32_t, const MapEntry*> byAddress;
    for (const MapEntry& e : map.entries) {
        // A map that declares no blocks is allowed; once it has one, an entry ahead of it belongs
        // nowhere and is reported.
        if (!map.blocks.empty() && e.block < 0)
            report(e.line, e.name + " comes before the first block");
        if (e.address < kFirstRegister || e.address > kLastRegister)
            report(e.line, e.name + " at " + Address(e.address) + " is outside the register space " +
                               Address(kFirstRegister) + "-" + Address(kLastRegister));
        // emplace does not replace an existing element, so a third listing is also reported
        // against the first.
        if (const auto [it, fresh] = byName.emplace(e.name, &e); !fresh)
            report(e.line, e.name + " is listed twice (first at line " + std::to_string(it->second->line) + ")");
        // Addresses are tracked apart from names, as two different names on one address would pass
        // the name test.
        if (const auto [it, fresh] = byAddress.emplace(e.address, &e); !fresh)
            report(e.line, Address(e.address) + " is given to both " + it->second->name + " (line " +
                               std::to_string(it->second->line) + ") and " + e.name);
    }

    for (const MirrorRule& rule : map.mirrors)
        CheckMirror(map, rule, report);
}

// Returns the writes in sequence order with their map addresses. Unknown names and repeats are
// left out of the result, but they remain in seq.writes, on which the counts and the first and
// last positions are based.
std::vector<ResolvedWrite> CheckInitSequence(const RegisterMapSource& map, const InitSequenceSource& seq,
                                             std::vector<Diagnostic>& errors)
{
    const Reporter report{seq.file, errors};
    if (seq.chip.empty())
        report(1, "no 'chip' line");
    else if (seq.chip != map.chip)
        report(seq.chipLine, "the sequence is for " + seq.chip + " but the map " + map.file + " is for " + map.chip);

    // Maps a name to its position in the map, which serves both to find the entry and to compare
    // the order of writes.
    std::unordered_map<std::string, size_t> mapIndex;
    for (size_t i = 0; i < map.entries.size(); ++i)
        mapIndex.emplace(map.entries[i].name, i);
    auto inMap = [&](const std::string& name) -> const MapEntry* {
        const auto it = mapIndex.find(name);
        return it == mapIndex.end() ? nullptr : &map.entries[it->second];
    };

    // Names, duplicates, addresses.
    std::vector<ResolvedWrite> resolved;
    // Holds known names only, with the index of their first write. The moved and pinned rules look
    // registers up here.
    std::unordered_map<std::string, size_t> position; // name -> index in the sequence
    for (size_t i = 0; i < seq.writes.size(); ++i) {
        const SequenceWrite& w = seq.writes[i];
        const MapEntry* entry = inMap(w.name);
        if (!entry) {
            report(w.line, w.name + " is not in the " + map.chip + " map");
            continue;
        }
        if (const auto [it, fresh] = position.emplace(w.name, i); !fresh) {
            report(w.line, w.name + " is written twice (first at line " +
                               std::to_string(seq.writes[it->second].line) + ")");
            continue;
        }
        resolved.push_back({w.name, static_cast<uint16_t>(entry->address), static_cast<uint8_t>(w.value)});
    }

    // Map order, but for the declared moves.
    std::set<std::string> movedNames;
    // A moved register must directly follow its anchor: if the anchor is write 4, the register has
    // to be write 5. Its name is recorded even when the rule fails, so the order check below does
    // not report it a second time.
    for (const MovedRule& rule : seq.moved) {
        movedNames.insert(rule.name);
        const auto at = position.find(rule.name), after = position.find(rule.after);
        if (at == position.end() || after == position.end())
            report(rule.line, "moved names a register that is not written: " +
                                  (at == position.end() ? rule.name : rule.after));
        else if (at->second != after->second + 1)
            report(seq.writes[at->second].line, rule.name + " must be written right after " + rule.after + " (line " +
                                                    std::to_string(seq.writes[after->second].line) + ")");
    }
    const SequenceWrite* previous = nullptr;
    size_t previousIndex = 0;
    for (const SequenceWrite& w : seq.writes) {
        const auto it = mapIndex.find(w.name);
        // Skipped writes do not become the previous one either. With a map of A, B, C, D, the
        // sequence A, D, B, C passes if D is declared moved; otherwise B is reported, as its
        // position 1 is below D's 3.
        if (it == mapIndex.end() || movedNames.count(w.name))
            continue;
        if (previous && it->second < previousIndex)
            report(w.line, w.name + " is out of map order: the map lists it before " + previous->name + " (line " +
                               std::to_string(previous->line) + ")");
        // Updated after a finding as well, so the following writes are compared with the misplaced
        // one and a single jump back is not reported again for each of them.
        previous = &w;
        previousIndex = it->second;
    }

    // Counts.
    if (seq.expectedWrites < 0)
        report(1, "no 'writes' line");
    else if (static_cast<int>(seq.writes.size()) != seq.expectedWrites)
        report(seq.writesLine, "the sequence has " + std::to_string(seq.writes.size()) + " writes, expected " +
                                   std::to_string(seq.expectedWrites));
    for (const BlockWrites& rule : seq.blockWrites) {
        const int block = FindBlock(map, rule.id);
        if (block < 0) {
            report(rule.line, "the map has no block " + rule.id);
            continue;
        }
        // Counts lines of the sequence, so a repeated write counts twice and a name unknown to the
        // map counts for no block.
        const auto n = std::count_if(seq.writes.begin(), seq.writes.end(), [&](const SequenceWrite& w) {
            const MapEntry* e = inMap(w.name);
            return e && e->block == block;
        });
        if (n != rule.count)
            report(rule.line, "block " + rule.id + " has " + std::to_string(n) + " writes, expected " +
                                  std::to_string(rule.count));
    }

    // Expected registers: their address in the map and the value written.
    auto checkExpectation = [&](const Expectation& e, const SequenceWrite* written, const std::string& role) {
        // Shared by the first, last and pinned rules; role is the wording for the message. Address
        // and value are optional, and without them the register just has to be in the map and be
        // written.
        const MapEntry* entry = inMap(e.name);
        if (!entry) {
            report(e.line, e.name + " is not in the " + map.chip + " map");
            return;
        }
        // Tested before the check for a write, so a wrong address is reported even for a register
        // the sequence leaves out.
        if (e.address && *e.address != entry->address)
            report(e.line, e.name + " is at " + Address(entry->address) + " in the map (line " +
                               std::to_string(entry->line) + "), expected " + Address(*e.address));
        if (!written) {
            report(e.line, e.name + " is " + role + " but not written");
            return;
        }
        // Placed at the write, where the value stands, with the line of the expectation given in
        // the text.
        if (e.value && *e.value != written->value)
            report(written->line, e.name + " is written as " + Byte(written->value) + " but must be " + Byte(*e.value) +
                                      " (" + role + " at line " + std::to_string(e.line) + ")");
    };
    // Gives null past the end of the sequence, which checkExpectation then reports as not written.
    auto writtenAt = [&](size_t i) -> const SequenceWrite* { return i < seq.writes.size() ? &seq.writes[i] : nullptr; };
    for (size_t i = 0; i < seq.first.size(); ++i) {
        const Expectation& e = seq.first[i];
        const SequenceWrite* w = writtenAt(i);
        // When another register stands in this place, only that is reported; address and value are
        // compared once the name fits.
        if (w && w->name != e.name)
            report(w->line, "write " + std::to_string(i + 1) + " is " + w->name + ", expected " + e.name +
                                " (first writes at line " + std::to_string(e.line) + ")");
        else
            checkExpectation(e, w, "among the first writes");
    }
    for (size_t k = 0; k < seq.last.size(); ++k) {
        const Expectation& e = seq.last[k];
        // Distance from the end, counting the final write as 1. With two expectations and ten
        // writes, k = 0 gives 2, so index 8 is examined and shown as write 9.
        const size_t fromEnd = seq.last.size() - k;
        // The size test keeps the unsigned subtraction from wrapping when the sequence is shorter
        // than the list of expectations.
        const SequenceWrite* w = seq.writes.size() >= fromEnd ? &seq.writes[seq.writes.size() - fromEnd] : nullptr;
        if (w && w->name != e.name)
            report(w->line, "write " + std::to_string(seq.writes.size() - fromEnd + 1) + " is " + w->name +
                                ", expected " + e.name + " (last writes at line " + std::to_string(e.line) + ")");
        else
            checkExpectation(e, w, "among the last writes");
    }
    // Pins do not depend on position. For a register written twice the first write is the one
    // compared.
    for (const Expectation& e : seq.pins) {
        const auto it = position.find(e.name);
        checkExpectation(e, it == position.end() ? nullptr : &seq.writes[it->second], "pinned");
    }

    // Blocks that must write alike.
    for (const SameWritesRule& rule : seq.same) {
        const int a = FindBlock(map, rule.blockA), b = FindBlock(map, rule.blockB);
        if (a < 0 || b < 0) {
            report(rule.line, "the map has no block " + (a < 0 ? rule.blockA : rule.blockB));
            continue;
        }
        // Collects the names a block writes with the prefix removed, so that P1_X and P2_X both
        // become X. Names without the prefix are left out and so are not compared.
        auto stems = [&](int block, const std::string& prefix) {
            std::set<std::string> out;
            for (const SequenceWrite& w : seq.writes)
                if (const MapEntry* e = inMap(w.name); e && e->block == block && StartsWith(w.name, prefix))
                    out.insert(w.name.substr(prefix.size()));
            return out;
        };
        const auto stemsA = stems(a, rule.prefixA), stemsB = stems(b, rule.prefixB);
        // Compared in both directions, since either block may lack a register the other writes.
        // Only the names are compared here, not the values or their order.
        for (const std::string& s : stemsA)
            if (!stemsB.count(s))
                report(rule.line, "block " + rule.blockA + " writes " + rule.prefixA + s + " but block " + rule.blockB +
                                      " does not write " + rule.prefixB + s);
        for (const std::string& s : stemsB)
            if (!stemsA.count(s))
                report(rule.line, "block " + rule.blockB + " writes " + rule.prefixB + s + " but block " + rule.blockA +
                                      " does not write " + rule.prefixA + s);
    }
    return resolved;
}

// Accepts an override if the base sequence writes its register and the override changes the value.
// Refused lines are reported and left out of the result.
std::vector<ResolvedOverride> CheckOverrides(const RegisterMapSource& map, const std::vector<ResolvedWrite>& writes,
                                             const OverrideSource& overrides, std::vector<Diagnostic>& errors)
{
    const Reporter report{overrides.file, errors};
    if (overrides.chip.empty())
        report(1, "no 'chip' line");
    else if (overrides.chip != map.chip)
        report(overrides.chipLine, "the overrides are for " + overrides.chip + " but the map " + map.file + " is for " +
                                       map.chip);
    // An override file without entries is an error, not an unchanged variant.
    if (overrides.entries.empty())
        report(1, "no overrides");

    // Points into the writes passed in, so the lookup is valid only while that vector is
    // unchanged.
    std::unordered_map<std::string, const ResolvedWrite*> written;
    for (const ResolvedWrite& w : writes)
        written.emplace(w.name, &w);
    std::unordered_map<std::string, int> seen; // name -> line
    std::vector<ResolvedOverride> resolved;
    for (const OverrideLine& o : overrides.entries) {
        // The name is recorded before the other tests, so a repeat is reported as such even if its
        // first line was refused.
        if (const auto [it, fresh] = seen.emplace(o.name, o.line); !fresh) {
            report(o.line, o.name + " is overridden twice (first at line " + std::to_string(it->second) + ")");
            continue;
        }
        const auto it = written.find(o.name);
        if (it == written.end()) {
            report(o.line, o.name + " is not written by the " + map.chip + " sequence");
            continue;
        }
        const ResolvedWrite& base = *it->second;
        // An override without a value skips this comparison and is passed on with its value left
        // empty.
        if (o.value && *o.value == base.value) {
            report(o.line, o.name + " is overridden with the value the sequence writes (" + Byte(base.value) + ")");
            continue;
        }
        // The address comes from the base write, so an override cannot name a different one.
        ResolvedOverride r{o.name, base.address, std::nullopt};
        if (o.value)
            r.value = static_cast<uint8_t>(*o.value);
        resolved.push_back(std::move(r));
    }
    return resolved;
}

} // namespace ondrel::regmapgen
