// The committed test streams: the tables built from them give the programme list that ffprobe
// reported for the same files (tests/data/<name>.programs.txt, written by scripts/make-testdata).
#include "stream/analysis/ts_analysis.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

using namespace ondrel::stream;

namespace {

// Without the environment variable the path is relative, so the tests must then run from the
// directory that holds tests/data.
std::string DataPath(const std::string& name)
{
    const char* dir = std::getenv("ONDREL_TEST_DATA");
    return std::string(dir ? dir : "tests/data") + "/" + name;
}

// A file that can't be opened gives an empty vector, not an error, so callers check the size
// before they use the data.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One stream of a programme. `tag` keeps ffprobe's number as it is; ExpectedStreamType turns it
// into a stream type.
struct ExpectedStream {
    std::string codec;
    uint32_t tag = 0;
    uint16_t pid = 0;
};

struct ExpectedProgramme {
    uint16_t number = 0, pmtPid = 0, pcrPid = 0;
    std::string name, provider;
    std::vector<ExpectedStream> streams;
};

// Reads ffprobe's programme list, reduced to the fields compared here.
std::vector<ExpectedProgramme> ReadProgrammeList(const std::string& path)
{
    std::vector<ExpectedProgramme> list;
    std::ifstream in(path);
    std::string line;
    // Base 0 accepts both decimal and 0x notation. Text without a number makes stoul throw, which
    // fails the test.
    auto number = [](const std::string& text) { return uint32_t(std::stoul(text, nullptr, 0)); };
    while (std::getline(in, line)) {
        // A line without '=' becomes a key with an empty value. Section ends such as [/STREAM]
        // match no key and are passed over.
        const auto eq = line.find('=');
        const std::string key = line.substr(0, eq), value = eq == std::string::npos ? "" : line.substr(eq + 1);
        // Fields go to the programme or stream opened last, and lines before the first programme
        // are skipped. Programme fields may also follow the streams, because they don't depend on
        // an open stream.
        if (line == "[PROGRAM]")
            list.emplace_back();
        else if (list.empty())
            continue;
        else if (line == "[STREAM]")
            list.back().streams.emplace_back();
        else if (key == "program_num")
            list.back().number = uint16_t(number(value));
        else if (key == "pmt_pid")
            list.back().pmtPid = uint16_t(number(value));
        else if (key == "pcr_pid")
            list.back().pcrPid = uint16_t(number(value));
        else if (key == "TAG:service_name")
            list.back().name = value;
        else if (key == "TAG:service_provider")
            list.back().provider = value;
        else if (key == "codec_name" && !list.back().streams.empty())
            list.back().streams.back().codec = value;
        else if (key == "codec_tag" && !list.back().streams.empty())
            list.back().streams.back().tag = number(value);
        else if (key == "id" && !list.back().streams.empty())
            list.back().streams.back().pid = uint16_t(number(value));
    }
    return list;
}

// ffprobe's codec tag of a transport stream is the stream_type, unless a registration descriptor gave
// a four-character code; then the codec tells the stream type that the analysis derives.
int ExpectedStreamType(const ExpectedStream& s)
{
    if (s.tag <= 0xFF)
        return int(s.tag);
    if (s.codec == "hevc")
        return 0x24;
    if (s.codec == "ac3")
        return 0x81;
    if (s.codec == "eac3")
        return 0x87;
    // No stream type equals -1, so a codec without a rule here fails the comparison instead of
    // passing unnoticed.
    return -1;
}

// Feeds whole blocks only. AppendBlock returns 0 for a block it doesn't store, so a stream that
// exceeds the limit fails here. The ASSERT leaves only this helper, and the calling test goes on.
void Capture(TsAnalysis& analysis, const std::vector<uint8_t>& ts)
{
    for (size_t at = 0; at + TsAnalysisBuffer::BlockSize <= ts.size(); at += TsAnalysisBuffer::BlockSize)
        ASSERT_NE(analysis.Buffer.AppendBlock(ts.data() + at, 9360), 0);
}

// What every table state must satisfy, whatever the input.
void ExpectConsistentTables(const DvbTables& t)
{
    EXPECT_LE(t.ProgramCount(), PidCount);
    for (const uint16_t program : t.ProgramNumbers) {
        const uint16_t pmtPid = t.ServicePmtPid[program];
        // The PID is checked before it is used for the lookup, and the pointer before it is
        // followed. Both must stop the function, so they are ASSERTs.
        ASSERT_LT(pmtPid, PidCount);
        const PmtSection* pmt = t.AcceptedPmt(pmtPid);
        ASSERT_NE(pmt, nullptr);
        EXPECT_TRUE(pmt->complete);
        // 1021 plus the three bytes up to the end of the length field makes the 1024-byte maximum
        // of a section.
        EXPECT_LE(pmt->header.section_length, 1021);
    }
}

class CommittedStream : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(CommittedStream, ProgrammeListMatchesFfprobe)
{
    const std::string name = GetParam();
    const std::vector<uint8_t> ts = ReadFile(DataPath(name + ".ts"));
    const std::vector<ExpectedProgramme> expected = ReadProgrammeList(DataPath(name + ".programs.txt"));
    ASSERT_FALSE(ts.empty());
    // Capture drops an incomplete last block, so the size must be a multiple for the whole stream
    // to be analysed.
    ASSERT_EQ(ts.size() % TsAnalysisBuffer::BlockSize, 0u);
    ASSERT_FALSE(expected.empty());

    TsAnalysis analysis;
    analysis.InitAnalyseTS();
    Capture(analysis, ts);
    analysis.AnalyseTS();
    const DvbTables& t = analysis.Tables;

    EXPECT_EQ(t.PatComplete, 1);
    EXPECT_EQ(t.SdtComplete, 1);
    // InitAnalyseTS sets SdtWanted to 1, so 0 shows that the SDT was read to its end.
    EXPECT_EQ(t.SdtWanted, 0);
    EXPECT_EQ(t.PatProgramCount, expected.size());
    EXPECT_EQ(t.PmtAcceptedCount, expected.size());
    ASSERT_EQ(t.ProgramCount(), expected.size());
    // LastPmtPid follows the order of the PAT, so ffprobe's list has to end with the same
    // programme.
    EXPECT_EQ(t.LastPmtPid, expected.back().pmtPid);

    for (const ExpectedProgramme& p : expected) {
        SCOPED_TRACE("programme " + std::to_string(p.number));
        // The programme may be at any position, because ProgramNumbers is in the order in which
        // the PMTs were accepted.
        EXPECT_NE(std::find(t.ProgramNumbers.begin(), t.ProgramNumbers.end(), p.number), t.ProgramNumbers.end());
        EXPECT_EQ(t.ServicePmtPid[p.number], p.pmtPid);
        const PmtSection* pmt = t.AcceptedPmt(p.pmtPid);
        ASSERT_NE(pmt, nullptr);
        EXPECT_EQ(pmt->program_number(), p.number);
        EXPECT_EQ(pmt->PCR_PID, p.pcrPid);
        ASSERT_EQ(pmt->entries.size(), p.streams.size());
        for (size_t i = 0; i < p.streams.size(); ++i) {
            EXPECT_EQ(pmt->entries[i].elementary_PID, p.streams[i].pid);
            EXPECT_EQ(pmt->entries[i].stream_type, ExpectedStreamType(p.streams[i])) << p.streams[i].codec;
            // This must hold even where a stream's PID is also the PCR PID: the elementary kind
            // wins.
            EXPECT_EQ(t.PidKind[p.streams[i].pid], PidKindElementary);
        }
        EXPECT_EQ(t.ServiceNames[p.number], p.name);
        EXPECT_EQ(t.ProviderNames[p.number], p.provider);
        EXPECT_EQ(t.ServiceTypeTexts[p.number], "Digital Television Service");
    }

    // A second pass over the same packets finds nothing new.
    const std::vector<uint16_t> programmes = t.ProgramNumbers;
    analysis.AnalyseTS();
    EXPECT_EQ(t.ProgramNumbers, programmes);
    EXPECT_EQ(t.PmtAcceptedCount, expected.size());
}

TEST_P(CommittedStream, DamagedCopiesNeverBreakTheTables)
{
    const std::vector<uint8_t> original = ReadFile(DataPath(std::string(GetParam()) + ".ts"));
    ASSERT_GE(original.size(), 20u * TsAnalysisBuffer::BlockSize);
    const std::vector<uint8_t> head(original.begin(), original.begin() + 20 * TsAnalysisBuffer::BlockSize);
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 random(12);
    TsAnalysis analysis;
    // One TsAnalysis serves all rounds, so whatever InitAnalyseTS fails to clear would show up in
    // a later round.
    for (int round = 0; round < 150; ++round) {
        std::vector<uint8_t> ts = head;
        const int flips = 1 + int(random() % 64);
        for (int i = 0; i < flips; ++i)
            ts[random() % ts.size()] = uint8_t(random());
        analysis.InitAnalyseTS();
        Capture(analysis, ts);
        analysis.AnalyseTS();
        // The second pass runs over the same damaged blocks with the tables already partly filled.
        analysis.AnalyseTS();
        ExpectConsistentTables(analysis.Tables);
    }
}

// Each name stands for a pair of files, .ts and .programs.txt.
INSTANTIATE_TEST_SUITE_P(TestData, CommittedStream,
                         ::testing::Values("mpeg2_mpa", "h264_aac", "h265_ac3", "two_programmes"));
