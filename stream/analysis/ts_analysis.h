#pragma once
// The table analysis of the received multiplex: the capture buffer that the stream reader fills, the
// tables built from it, and the two flags it shares with the other parts of the receiver.
//
// Threads: the stream reader calls only Buffer.AppendBlock and reads AnalysisDone; everything else runs
// on the main thread (the analysis timer, the automatic PID switch, start-up and shut-down).
#include "stream/analysis/analysis_buffer.h"
#include "stream/analysis/dvb_tables.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace ondrel::stream {

class TsAnalysis {
public:
    // `memo2Line` receives the analysis' notes for the stream log (may be empty).
    explicit TsAnalysis(std::function<void(const std::string&)> memo2Line = {});

    TsAnalysisBuffer Buffer;
    DvbTables Tables;
    // The programme list is finished; the stream reader stops capturing.
    std::atomic<uint8_t> AnalysisDone{0};
    // The analysis empties its buffer and tables at its next timer tick.
    std::atomic<uint8_t> AnalysisResetRequest{0};

    // Zero-fills the capture buffer; AnalysisBlockCount := 0.
    void InitAnalyseBuffer() { Buffer.InitAnalyseBuffer(); }
    // Starts a new analysis: empty buffer, empty tables, the SDT wanted again.
    void InitAnalyseTS();
    // Dispatches every captured packet, slot by slot, in order.
    void AnalyseTS();
    // Table release and reset (see DvbTables).
    void DestroyDvbTables() { Tables.DestroyDvbTables(); }
    void ResetDvbTables() { Tables.ResetDvbTables(); }
};

} // namespace ondrel::stream
