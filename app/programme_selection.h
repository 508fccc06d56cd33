#pragma once
// What the playback graph shows: the six programme buttons (filled from the configuration or by the
// programme list), the video and audio PID fields, and the two codec radio groups. A codec change
// rebuilds the whole graph for the codec pair; a PID change only remaps the demultiplexer. The guards
// keep the two codec radios from rebuilding the graph twice when the program moves one of them.
//
// Main thread only. The handlers are bound to the controls while this object lives.
#include "image_switch.h"
#include "hardware/event_wait.h"
#include "widgets/video_panel_widget.h"

#include "receiver/receiver_state.h"
#include "stream/analysis/ts_analysis.h"
#include "stream/programmes/codec_choice.h"
#include "widgets/grad_btn.h"
#include "widgets/radio_group.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ondrel::app {

// The playback graph's operations as the handlers use them; tests put stand-ins in.
struct GraphOperations {
    // CreateDirectShowGraph(owner, no load, no save, error, into the debug registry, graph name).
    std::function<bool(stream::VideoPanel* owner, std::string& error, const std::string& graphName)> create;
    std::function<void()> free;                                // FreeDirectShowGraph
    std::function<void(int videoPid, int audioPid)> setNewPids; // Mpeg2DemultiplexerSetNewPids
    std::function<std::string(int index)> filterName;          // GetGraphFilterName
    // Bounded waits (empty: the event counts as come): no hand-over to the stream source is under way;
    // the graph's last state change has completed.
    std::function<EventWaitResult(int64_t boundMicros)> awaitHandOverEnd;
    std::function<EventWaitResult(int64_t boundMicros)> awaitSettled;
    // Answers the errors of the graph's decoding (AnswerDecodingErrors at the program's clock time); the
    // line to log, if any.
    std::function<std::optional<std::string>(int64_t nowMicros)> answerErrors;
    // The operations of the playback graph unit.
    static GraphOperations Playback();
};

struct ProgrammeSelectionView {
    std::function<void(const std::string&)> memo; // one line to Memo1
};

class ProgrammeSelection final : public QObject {
    Q_OBJECT
public:
    // The controls are made on `panel`; the pictures go to `pnlVideo`.
    ProgrammeSelection(receiver::ReceiverState& state, stream::TsAnalysis& analysis, QWidget* panel,
                       widgets::VideoPanelWidget* pnlVideo, ProgrammeSelectionView view,
                       GraphOperations graph = GraphOperations::Playback());
    // Frees the graph: it draws into pnlVideo.
    ~ProgrammeSelection() override;
    ProgrammeSelection(const ProgrammeSelection&) = delete;
    ProgrammeSelection& operator=(const ProgrammeSelection&) = delete;

    // Start-up, in its order. The configuration's last step: GraphVideoPid and GraphAudioPid := 0xFFFF,
    // both fields "65535", mskPidChange.
    void ResetGraphPids();
    // All six buttons disabled and grey.
    void TabloBtnStationCreate();
    // The guards down, the codec pair "Mpeg2" + "MPA", a reset of the analysis asked, PidFromIni.
    void StartupSelection();
    // The graph for the codec pair; on success LedGraphe on and ChangeVideoCodec, otherwise
    // "DirectShow error" in the log and LedGraphe off. True when a graph was built.
    bool StartupGraph();

    // Handlers.
    void PidFromIni();           // GetInfoIni; also the memory recall
    void SetProgramClick(int n); // program<n>Btn, n = 1..6
    void SetProgram1Click() { SetProgramClick(1); }
    void ResetGraphBtnClick();
    void mskVideoPidPrepareChange();
    void mskAudioPidPrepareChange();
    void mskPidChange();
    void ChangeVideoCodec();
    void ChangeAudioCodec();
    // The decoding errors timer: while a graph is built, its decoding's errors are answered (the
    // decoding restarted) and each episode said in the log.
    void DecodingErrorsTick();
    const QTimer& DecodingErrorsTimer() const { return decodingErrorsTimer_; }

    // Fills programme button n (1..6) for the programme list: caption and end colour.
    void SetProgramButton(int n, const std::string& caption, stream::ButtonShade shade);
    // A graph is built (LedGraphe on).
    bool GraphBuilt() const { return LedGraphe->Tag() != 0; }

    std::array<widgets::TzGradBtn*, 6> ProgramButtons{}; // program1Btn, program2Btn, program3btn .. program6btn
    QPushButton* ResetGraphBtn = nullptr;                 // "Reset"
    QPushButton* GetInfoIni = nullptr;                    // "Pid du .ini"
    widgets::RadioGroup* ChoixCodecVideo = nullptr;       // "Codec": Mpeg2, H264, H265
    widgets::RadioGroup* ChoixCodecAudio = nullptr;       // "Audio": MPA, AAC, AC3
    widgets::RadioGroup* RgFormat = nullptr;              // "4/3", "16/9", "1/1", "auto"
    QLineEdit* mskVideoPid = nullptr;                     // five digits
    QLineEdit* mskAudioPid = nullptr;
    QLabel* ProgramRcvTxt = nullptr;
    QLabel* ProviderTxt = nullptr;
    QLabel* CodecTxt = nullptr;
    QLabel* VideoDecoderCodectxt = nullptr;
    QLabel* AudioDecoderCodectxt = nullptr;
    ImageLed* LedGraphe = nullptr; // on while a playback graph is built
    widgets::VideoPanelWidget* pnlVideo = nullptr;

    // The hooks it was handed, for the completeness check after wiring.
    const ProgrammeSelectionView& View() const { return view_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // GraphRunning off, 200 ms for the reader's hand-over to end, the graph freed, LedGraphe off.
    void ReleaseGraph();
    // Builds the graph for VideoCodecName + AudioCodecName; on failure the log line and LedGraphe off.
    bool BuildGraph();
    // Decoder names of the graph into the two texts.
    void ShowDecoders();
    // Runs the graph on the given PIDs, after 200 ms.
    void RunGraph(uint16_t videoPid, uint16_t audioPid);
    int AudioPidForDemux(uint16_t audioPid) const;

    receiver::ReceiverState& state_;
    stream::TsAnalysis& analysis_;
    ProgrammeSelectionView view_;
    GraphOperations graph_;
    bool startupBuildDone_ = false; // start-up has tried its first graph: codec changes rebuild from then on
    QTimer decodingErrorsTimer_;
};

} // namespace ondrel::app
