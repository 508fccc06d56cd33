// libFuzzer target: any bytes, cut into 1316-byte blocks (the last one padded), go through the capture
// buffer and two analysis passes; then the tables are read as the programme list reads them.
#include "stream/analysis/ts_analysis.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

ondrel::stream::TsAnalysis& Analysis()
{
    static ondrel::stream::TsAnalysis analysis([](const std::string&) {});
    return analysis;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using ondrel::stream::TsAnalysisBuffer;
    auto& analysis = Analysis();
    analysis.InitAnalyseTS();

    std::array<uint8_t, TsAnalysisBuffer::BlockSize> block;
    for (size_t at = 0; at < size; at += block.size()) {
        const size_t n = std::min(block.size(), size - at);
        block.fill(0xFF);
        std::memcpy(block.data(), data + at, n);
        if (analysis.Buffer.AppendBlock(block.data(), 9360) == 0)
            break;
    }
    analysis.AnalyseTS();
    analysis.AnalyseTS();

    // Read what the programme list reads.
    const auto& tables = analysis.Tables;
    size_t sum = 0;
    for (const uint16_t program : tables.ProgramNumbers) {
        const auto* pmt = tables.AcceptedPmt(tables.ServicePmtPid[program]);
        if (pmt)
            for (const auto& entry : pmt->entries)
                sum += entry.stream_type + entry.elementary_PID;
        sum += tables.ServiceNames[program].size() + tables.ProviderNames[program].size()
            + tables.ServiceTypeTexts[program].size();
    }
    // Keeps the reads from being optimised away.
    asm volatile("" : : "r"(sum));
    return 0;
}
