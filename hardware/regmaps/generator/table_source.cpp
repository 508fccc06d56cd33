/*
 * Turns the three text formats into plain structures: SplitLines strips comments and cuts the text
 * into numbered word lists, and each parser then picks a branch by a line's first word. A line
 * that cannot be read is reported through Reporter and parsing goes on, so one run gathers the
 * errors of a whole file; the caller must look at `errors` to know whether the result is complete.
 * Only the form of a line is judged here: duplicates, wrong totals and unknown registers pass
 * through, with their line numbers kept for later checks.
 */
#include "hardware/regmaps/generator/table_source.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace ondrel::regmapgen {

std::string FormatDiagnostic(const Diagnostic& d)
{
    return d.file + ":" + std::to_string(d.line) + ": error: " + d.message;
}

namespace {

// One source line without its comment, split at blanks (and, for map lines, at commas).
struct Line {
    int number = 0;
    std::vector<std::string> words;
};

// Words never come out empty: runs of separators collapse, so with commas on, `MID,, DID` gives
// two words and no gap. Lines left without a word are dropped, which lets the parsers read
// words[0] unchecked.
std::vector<Line> SplitLines(std::string_view text, bool commasSeparate)
{
    std::vector<Line> lines;
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // Without a newline `end` is npos, and npos + 1 would wrap to 0 and yield the same text
        // again without end. A newline as the last character leaves `text` empty and starts no
        // extra line.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank lines are dropped, so reported numbers match an editor's, from 1.
        ++number;
        // The cut comes before the split, so a `#` inside a word ends the line too: `0x00#note`
        // reads as 0x00.
        if (const size_t hash = raw.find('#'); hash != std::string_view::npos)
            raw = raw.substr(0, hash);
        Line line{number, {}};
        std::string word;
        for (char c : raw) {
            // The cast keeps bytes above 0x7F from reaching isspace as negative values, which is
            // undefined. isspace also accepts '\r', so CRLF files parse the same.
            const bool separator = std::isspace(static_cast<unsigned char>(c)) || (commasSeparate && c == ',');
            if (separator) {
                if (!word.empty())
                    line.words.push_back(std::move(word));
                // A moved-from string has unspecified content, so it is emptied before the next
                // word is collected.
                word.clear();
            } else {
                word += c;
            }
        }
        if (!word.empty())
            line.words.push_back(std::move(word));
        if (!line.words.empty())
            lines.push_back(std::move(line));
    }
    return lines;
}


// "0x..." hexadecimal or plain decimal, whole word, no sign.
std::optional<uint32_t> ParseNumber(std::string_view s)
{
    int base = 10;
    // More than two characters are required, so a bare `0x` stays decimal, stops at the x and is
    // refused below.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    uint32_t value = 0;
    // from_chars accepts no blank or plus in front, and no minus for an unsigned type. Overflow
    // comes back in `ec`, so 0x100000000 is refused, not wrapped. It stops quietly at the first
    // foreign character, hence the comparison of `end` with the end of the text, which refuses
    // 12ab.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// Holds references only: the file name and the error list must outlive it.
struct Reporter {
    const std::string& file;
    std::vector<Diagnostic>& errors;
    void operator()(int line, std::string message) const { errors.push_back({file, line, std::move(message)}); }
};

// NAME, NAME@ADDRESS, NAME=VALUE or NAME@ADDRESS=VALUE.
std::optional<Expectation> ParseExpectation(const std::string& word, int line, const Reporter& report)
{
    Expectation e;
    e.line = line;
    std::string_view rest = word;
    const size_t at = rest.find('@');
    const size_t eq = rest.find('=');
    // npos is the largest size_t, so min picks whichever separator comes first, or the whole word
    // when there is neither.
    e.name = std::string(rest.substr(0, std::min(at, eq)));
    if (!IsRegisterName(e.name)) {
        report(line, "'" + word + "' is not a register name (with optional @address and =value)");
        return std::nullopt;
    }
    if (at != std::string_view::npos) {
        // For DACR1@0xF113=0x00, `at` is 5 and `eq` is 12, so 12 - 5 - 1 = 6 characters are read:
        // 0xF113. Without '=' the npos count means up to the end. With '=' before '@' the
        // subtraction wraps to a huge count that substr clamps, and the next test refuses that
        // order whatever was parsed.
        const auto address = ParseNumber(rest.substr(at + 1, eq == std::string_view::npos ? eq : eq - at - 1));
        if (!address || (eq != std::string_view::npos && eq < at)) {
            report(line, "bad address in '" + word + "'");
            return std::nullopt;
        }
        e.address = address;
    }
    if (eq != std::string_view::npos) {
        const auto value = ParseNumber(rest.substr(eq + 1));
        if (!value || *value > 0xFF) {
            report(line, "bad value in '" + word + "' (a byte is expected)");
            return std::nullopt;
        }
        e.value = value;
    }
    return e;
}

bool ExpectWordCount(const Line& line, size_t low, size_t high, const char* form, const Reporter& report)
{
    // The keyword counts as a word, so `chip NAME` is checked with 2 and 2.
    if (line.words.size() >= low && line.words.size() <= high)
        return true;
    report(line.number, std::string("expected '") + form + "'");
    return false;
}

std::optional<int> ParseCount(const std::string& word, int line, const Reporter& report)
{
    const auto n = ParseNumber(word);
    // The limit also keeps the cast to int in range.
    if (!n || *n > 100000) {
        report(line, "'" + word + "' is not a count");
        return std::nullopt;
    }
    return static_cast<int>(*n);
}

} // namespace

bool IsRegisterName(std::string_view s)
{
    // The formats' keywords are lower case and addresses begin with a digit, so neither can pass
    // for a register name. The parsers rely on this to tell writes and overrides from other lines.
    if (s.empty() || !std::isupper(static_cast<unsigned char>(s[0])))
        return false;
    for (char c : s)
        if (!std::isupper(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

std::optional<std::string> ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    // An empty file gives an empty string, not nothing: inserting no characters sets the fail bit
    // on `text` alone, and str() still works.
    text << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return text.str();
}

RegisterMapSource ParseRegisterMap(std::string_view text, const std::string& file, std::vector<Diagnostic>& errors)
{
    const Reporter report{file, errors};
    RegisterMapSource map;
    map.file = file;
    for (const Line& line : SplitLines(text, true)) {
        const std::string& head = line.words[0];
        if (head == "chip") {
            if (ExpectWordCount(line, 2, 2, "chip NAME", report)) {
                // A repeated chip or entries line replaces the earlier one without a report.
                map.chip = line.words[1];
                map.chipLine = line.number;
            }
        } else if (head == "entries") {
            if (ExpectWordCount(line, 2, 2, "entries COUNT", report))
                if (const auto n = ParseCount(line.words[1], line.number, report)) {
                    map.expectedEntries = *n;
                    map.entriesLine = line.number;
                }
        } else if (head == "block") {
            // A block line of the wrong length adds no block, so the entries after it are filed
            // under the previous block, or under none.
            if (line.words.size() != 3 && line.words.size() != 5) {
                report(line.number, "expected 'block ID COUNT' or 'block ID COUNT FIRST LAST'");
                continue;
            }
            MapBlock block;
            block.id = line.words[1];
            block.line = line.number;
            // An unreadable count leaves expectedEntries at 0, but the block is still added so
            // that the entries below it get the right index.
            if (const auto n = ParseCount(line.words[2], line.number, report))
                block.expectedEntries = *n;
            if (line.words.size() == 5) {
                block.firstName = line.words[3];
                block.lastName = line.words[4];
            }
            map.blocks.push_back(std::move(block));
        } else if (head == "mirror") {
            if (!ExpectWordCount(line, 6, 6, "mirror BLOCK BLOCK PREFIX PREFIX OFFSET", report))
                continue;
            const auto offset = ParseNumber(line.words[5]);
            if (!offset) {
                report(line.number, "'" + line.words[5] + "' is not an address offset");
                continue;
            }
            // The words are in member order: `mirror B F P2_ P1_ 0x200` makes B blockA and P2_
            // prefixA.
            map.mirrors.push_back({line.words[1], line.words[2], line.words[3], line.words[4], *offset, line.number});
        } else if (head.size() > 1 && head.back() == ':') {
            const auto address = ParseNumber(std::string_view(head).substr(0, head.size() - 1));
            if (!address) {
                report(line.number, "'" + head + "' is not an address");
                continue;
            }
            if (line.words.size() == 1)
                report(line.number, "no register names after " + head);
            for (size_t i = 1; i < line.words.size(); ++i) {
                const std::string& name = line.words[i];
                // A bad name is skipped but keeps its place, since the address comes from `i`: the
                // names after it are not shifted.
                if (!IsRegisterName(name)) {
                    report(line.number, "'" + name + "' is not a register name");
                    continue;
                }
                // `0xF100: MID, DID` puts MID (i = 1) at 0xF100 and DID (i = 2) at 0xF101. Before
                // the first block line the index works out as 0 - 1 = -1, the mark for no block;
                // the cast to int comes first so that the subtraction is signed.
                map.entries.push_back({name, *address + static_cast<uint32_t>(i - 1), line.number,
                                       static_cast<int>(map.blocks.size()) - 1});
            }
        } else {
            report(line.number, "unknown line '" + head + "' (expected chip, entries, block, mirror or ADDRESS:)");
        }
    }
    return map;
}

InitSequenceSource ParseInitSequence(std::string_view text, const std::string& file, std::vector<Diagnostic>& errors)
{
    const Reporter report{file, errors};
    InitSequenceSource seq;
    seq.file = file;
    // Unreadable words are reported one by one and the rest kept. Repeated first, last or pin
    // lines add to the same list, in file order.
    auto expectations = [&](const Line& line, std::vector<Expectation>& into) {
        if (line.words.size() < 2)
            report(line.number, "'" + line.words[0] + "' needs at least one register");
        for (size_t i = 1; i < line.words.size(); ++i)
            if (auto e = ParseExpectation(line.words[i], line.number, report))
                into.push_back(std::move(*e));
    };
    // Fills `block` and `prefix` only on success. The block may not be empty but the prefix may:
    // `B:` stands for names without a prefix.
    auto blockAndPrefix = [&](const std::string& word, int lineNumber, std::string& block, std::string& prefix) {
        const size_t colon = word.find(':');
        if (colon == std::string::npos || colon == 0) {
            report(lineNumber, "'" + word + "' should be BLOCK:PREFIX");
            return false;
        }
        block = word.substr(0, colon);
        prefix = word.substr(colon + 1);
        return true;
    };
    for (const Line& line : SplitLines(text, false)) {
        const std::string& head = line.words[0];
        if (head == "chip") {
            if (ExpectWordCount(line, 2, 2, "chip NAME", report)) {
                seq.chip = line.words[1];
                seq.chipLine = line.number;
            }
        } else if (head == "writes") {
            if (ExpectWordCount(line, 2, 2, "writes COUNT", report))
                if (const auto n = ParseCount(line.words[1], line.number, report)) {
                    seq.expectedWrites = *n;
                    seq.writesLine = line.number;
                }
        } else if (head == "block") {
            // Unlike in the map, a block line with an unreadable count is dropped whole: no later
            // line refers to it by index.
            if (ExpectWordCount(line, 3, 3, "block ID COUNT", report))
                if (const auto n = ParseCount(line.words[2], line.number, report))
                    seq.blockWrites.push_back({line.words[1], *n, line.number});
        } else if (head == "first") {
            expectations(line, seq.first);
        } else if (head == "last") {
            expectations(line, seq.last);
        } else if (head == "pin") {
            expectations(line, seq.pins);
        } else if (head == "moved") {
            if (ExpectWordCount(line, 4, 4, "moved NAME after NAME", report)) {
                if (line.words[2] != "after" || !IsRegisterName(line.words[1]) || !IsRegisterName(line.words[3]))
                    report(line.number, "expected 'moved NAME after NAME'");
                else
                    seq.moved.push_back({line.words[1], line.words[3], line.number});
            }
        } else if (head == "same") {
            if (ExpectWordCount(line, 3, 3, "same BLOCK:PREFIX BLOCK:PREFIX", report)) {
                SameWritesRule rule;
                rule.line = line.number;
                // The && stops at the first bad word, so a line gets one report at most, and a
                // half-filled rule is never stored.
                if (blockAndPrefix(line.words[1], line.number, rule.blockA, rule.prefixA) &&
                    blockAndPrefix(line.words[2], line.number, rule.blockB, rule.prefixB))
                    seq.same.push_back(std::move(rule));
            }
        } else if (IsRegisterName(head)) {
            if (line.words.size() != 2) {
                report(line.number, "a write is 'NAME VALUE'");
                continue;
            }
            const auto value = ParseNumber(line.words[1]);
            if (!value || *value > 0xFF) {
                report(line.number, "'" + line.words[1] + "' is not a byte value for " + head);
                continue;
            }
            // Stored in file order, which is the write order; a register named twice is kept
            // twice.
            seq.writes.push_back({head, *value, line.number});
        } else {
            report(line.number, "unknown line '" + head +
                                    "' (expected chip, writes, block, first, last, pin, moved, same or a write)");
        }
    }
    return seq;
}

OverrideSource ParseOverrides(std::string_view text, const std::string& file, std::vector<Diagnostic>& errors)
{
    const Reporter report{file, errors};
    OverrideSource overrides;
    overrides.file = file;
    for (const Line& line : SplitLines(text, false)) {
        const std::string& head = line.words[0];
        if (head == "chip") {
            if (ExpectWordCount(line, 2, 2, "chip NAME", report)) {
                overrides.chip = line.words[1];
                overrides.chipLine = line.number;
            }
        } else if (IsRegisterName(head)) {
            if (line.words.size() != 2) {
                report(line.number, "an override is 'NAME VALUE' or 'NAME skip'");
                continue;
            }
            // Starts without a value, which means "not written"; `skip` leaves it so.
            OverrideLine entry{head, std::nullopt, line.number};
            if (line.words[1] != "skip") {
                // A failed parse also leaves the value empty, so the entry must be dropped below:
                // stored, a mistyped number would read as `skip`.
                entry.value = ParseNumber(line.words[1]);
                if (!entry.value || *entry.value > 0xFF) {
                    report(line.number, "'" + line.words[1] + "' is not a byte value (or skip) for " + head);
                    continue;
                }
            }
            overrides.entries.push_back(std::move(entry));
        } else {
            report(line.number, "unknown line '" + head + "' (expected chip or an override)");
        }
    }
    return overrides;
}

} // namespace ondrel::regmapgen
