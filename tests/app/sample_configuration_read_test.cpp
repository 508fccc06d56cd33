// The sample configuration, read as the receiver reads its file, sets exactly what no file at all sets.
#include "app/config/config_read.h"
#include "receiver/sample_configuration.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace ondrel::app;
using namespace ondrel::receiver;

namespace {

std::vector<std::pair<std::string, std::string>> Entries(const ConfigReadResult& r)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (const ConfigSettings::Entry& e : r.Settings.Entries())
        entries.emplace_back(e.key, e.value);
    return entries;
}

// Joins the memo lines in step order, so a comparison also notices lines that change places. Steps
// 8 and 12 are not in the list; the test compares them by their values instead.
MemoLines Memo(const ConfigReadResult& r)
{
    MemoLines all;
    for (const MemoLines* m : {&r.Step2MainFile.memo, &r.Step3Buffers.memo, &r.Step4Captions.memo,
                               &r.Step5Calibration.memo, &r.Step6Report.memo, &r.Step7Switches.memo,
                               &r.Step9Displays.memo, &r.Step10SecondFile.memo})
        all.insert(all.end(), m->begin(), m->end());
    return all;
}

TEST(SampleConfigurationRead, SetsWhatNoFileSets)
{
    // The second context is a Pro edition with kind 5, so that defaults depending on the board are
    // compared as well as the plain ones.
    ConfigReadContext proBoard;
    proBoard.NimKind = 5;
    proBoard.EditionPro = true;
    for (const ConfigReadContext& context : {ConfigReadContext{}, proBoard}) {
        const ProfileFile sample = ProfileFile::FromText(SampleConfiguration());
        const ProfileFile none = ProfileFile::FromText("");
        // The same text serves as both the main and the second file, so the sample must be
        // harmless in either role.
        const ConfigReadResult fromSample = ConvertConfiguration(sample, sample, context);
        const ConfigReadResult fromNothing = ConvertConfiguration(none, none, context);
        EXPECT_EQ(Entries(fromSample), Entries(fromNothing));
        EXPECT_EQ(Memo(fromSample), Memo(fromNothing));
        EXPECT_EQ(fromSample.Step3Buffers.Totalbuffers, fromNothing.Step3Buffers.Totalbuffers);
        EXPECT_EQ(fromSample.Step8Modes.DVBmodeRgIndices, fromNothing.Step8Modes.DVBmodeRgIndices);
        // Compared with zero rather than with the other result, so the sample may not contribute a
        // programme of its own.
        EXPECT_EQ(fromSample.Step10SecondFile.IniProgramCount, 0);
        // Only the presence of a symbol rate is compared here, not its value.
        EXPECT_EQ(fromSample.Step12SymbolRate.has_value(), fromNothing.Step12SymbolRate.has_value());
    }
}

} // namespace
