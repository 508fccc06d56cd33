#include "stream/analysis/ts_analysis.h"

namespace ondrel::stream {

TsAnalysis::TsAnalysis(std::function<void(const std::string&)> memo2Line) : Tables(std::move(memo2Line)) {}

void TsAnalysis::InitAnalyseTS()
{
    InitAnalyseBuffer();
    ResetDvbTables();
    AnalysisDone.store(0);
    Tables.SdtComplete = 0;
    Tables.SdtWanted = 1;
    Tables.PatComplete = 0;
    Tables.PatProgramCount = 0;
    Tables.SdtBusy = 0;
    Tables.PmtBusy = 0;
    AnalysisResetRequest.store(0);
}

void TsAnalysis::AnalyseTS()
{
    // The slots are consecutive: the blocks below the published count are one run of packets.
    Tables.DispatchBlocks(Buffer.Block(0), Buffer.AnalysisBlockCount());
}

} // namespace ondrel::stream
