/*
 * Runs the automatic PID search from the switch to the finished list. AutoPIDbtn's Tag holds the
 * mode, and ButtonGetPidSwitched must follow a change of it: it empties the shared analysis and
 * opens the capture, or stops capture and timer. Switching on does not start the timer;
 * SetAnalysisTimer does that on request, and each AnalyseDVBTimer tick then analyses the captured
 * blocks and judges the result. A finished list goes through ShowProgrammeList into the program
 * table and buttons, and EndAutoMode leads back to the off state.
 */
#include "programme_list_area.h"

#include "stream/programmes/programme_texts.h"
#include "widgets/memo.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ondrel::app {

namespace {

const QColor Cyan(0, 255, 255);

QString Q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

ProgrammeListArea::ProgrammeListArea(receiver::ReceiverState& state, stream::TsAnalysis& analysis,
                                     ProgrammeSelection& selection, QWidget* panel, QWidget* memoPanel,
                                     ProgrammeListView view)
    : state_(state), analysis_(analysis), selection_(selection), view_(std::move(view))
{
    AutoPIDbtn = new ImageSwitch(panel, "AutoPIDbtn", Cyan);
    AutoPIDbtn->move(156, 117);
    AutoPIDbtn->setFocusPolicy(Qt::StrongFocus);
    connect(AutoPIDbtn, &ImageSwitch::clicked, this, [this] { BasculeAutoPID(); });
    LedGetTSthreadON = new ImageLed(panel, "LedGetTSthreadON", QColor(0, 220, 0), QColor(220, 0, 0), Cyan);
    LedGetTSthreadON->move(200, 120);
    txtPacketCount = new QLabel(QStringLiteral("0"), panel);
    txtPacketCount->setObjectName("txtPacketCount");
    txtPacketCount->setGeometry(140, 226, 82, 16);

    Memo2 = new widgets::TzcMemo(memoPanel);
    Memo2->setObjectName("Memo2");
    Memo2->SetFrameStyle(widgets::zcetAlwaysFlatThickFrame);
    Memo2->SetScrollBars(widgets::ssVertical);
    Memo2->setReadOnly(true);
    Memo2->setMaximumBlockCount(Memo2MaxLines);
    Memo2->setFont(QFont("Monospace", 8));
    Memo2->setGeometry(6, 328, 216, 68);

    TmrAnalyseDVB = new QTimer(this);
    TmrAnalyseDVB->setObjectName("TmrAnalyseDVB");
    TmrAnalyseDVB->setInterval(AnalysisIntervalMs);
    connect(TmrAnalyseDVB, &QTimer::timeout, this, [this] { AnalyseDVBTimer(); });
}

void ProgrammeListArea::BasculeAutoPID()
{
    AutoPIDbtn->SetTag(AutoPIDbtn->Tag() == 1 ? 0 : 1);
    ButtonGetPidSwitched();
}

void ProgrammeListArea::ButtonGetPidSwitched()
{
    if (AutoPIDbtn->Tag() == 0) {
        state_.AnalysisCaptureOn = false;
        TmrAnalyseDVB->stop();
        selection_.GetInfoIni->setEnabled(true);
        return;
    }
    // The timer stops and the old results are emptied before AnalysisCaptureOn goes up, so the new
    // capture does not mix with the last one and the tries count from 0.
    TmrAnalyseDVB->stop();
    state_.TsPresent = false;
    AnalysisTries = 0;
    Memo2->clear();
    // While this name is empty, ChangeAudioCodec borrows the video radio's codec for its build.
    state_.VideoCodecName.clear();
    analysis_.InitAnalyseTS(); // the capture emptied too: AnalysisBlockCount 0
    selection_.pnlVideo->SetCaption(Q(stream::NoVideoCaption(French())));
    state_.AnalysisCaptureOn = true;
    selection_.GetInfoIni->setEnabled(false);
}

void ProgrammeListArea::StartupAutoPid(const std::string& autoPidSetting)
{
    AutoPIDbtn->SetTag(autoPidSetting == "no" ? 0 : 1);
    ButtonGetPidSwitched();
}

void ProgrammeListArea::SetAnalysisTimer(bool on)
{
    // Calling start() on a running QTimer begins its interval anew, so requests arriving faster
    // than every 250 ms would keep it from firing.
    if (!on)
        TmrAnalyseDVB->stop();
    else if (!TmrAnalyseDVB->isActive())
        TmrAnalyseDVB->start();
}

void ProgrammeListArea::AnalyseDVBTimer()
{
    stream::TsAnalysis& a = analysis_;
    // No stream: what was captured is thrown away.
    if (LedGetTSthreadON->Tag() == 0 || !state_.TsPresent) {
        // This return comes before the counting, so ticks without a stream use up no tries, and
        // the timer goes on.
        a.InitAnalyseBuffer();
        return;
    }
    if (a.AnalysisResetRequest.load()) {
        // Buffer, tables and flags from empty, the SDT wanted again.
        a.InitAnalyseTS();
        txtPacketCount->setText(QStringLiteral("0"));
    }
    const uint16_t count = a.Buffer.AnalysisBlockCount();
    const uint16_t limit = state_.AnalysisBlockLimit;
    const bool locked = view_.viterbiLockTag && view_.viterbiLockTag() == 1;
    // With a limit of 100, a count of 150 is still analysed while AnalysisTries is at most 20 and
    // skipped from 21 on; a count of 0 or 1 is not analysed. An unlocked decoder or a missing
    // viterbiLockTag hook skips the analysis too, but the tick still goes on to the judgement
    // below.
    if (locked && count > 1 && (count <= limit || AnalysisTries <= 20) && !a.AnalysisDone.load())
        a.AnalyseTS();

    if (stream::ProgrammeListFinished(stream::ProgressOf(a.Tables, a.AnalysisDone.load() != 0, count, limit,
                                                         AnalysisTries))) {
        a.AnalysisDone = 1;
        ShowProgrammeList(stream::ListProgrammes(a.Tables, French()));
        EndAutoMode();
        return;
    }
    ++AnalysisTries;
    // The try is counted before this test: were MaxUnfinishedTicks 3, three ticks would write the
    // waiting line and the fourth would give up.
    if (AnalysisTries <= stream::MaxUnfinishedTicks) {
        Memo2Add("waiting for PAT or PMT ....");
    } else {
        Memo2Add("We don't have found all programs");
        EndAutoMode();
    }
}

void ProgrammeListArea::ShowProgrammeList(const stream::ProgrammeListing& listing)
{
    for (const std::string& line : listing.lines)
        Memo2Add(line);
    if (listing.lastPmtPid)
        analysis_.Tables.LastPmtPid = *listing.lastPmtPid;
    for (const stream::ListedButton& button : listing.buttons) {
        // Numbers count from 1, so button 1 fills row 0; rows whose number is not in the list are
        // left as they were.
        state_.ProgramTable[size_t(button.number - 1)] = button.row;
        selection_.SetProgramButton(button.number, button.caption, button.shade);
    }

    // Programme 1 is selected unless it already plays: same PIDs, codec items and texts.
    const std::array<std::string, 6>& row1 = state_.ProgramTable[0];
    const std::optional<uint16_t> fieldVideo = stream::PidFromText(selection_.mskVideoPid->text().toStdString());
    const std::optional<uint16_t> fieldAudio = stream::PidFromText(selection_.mskAudioPid->text().toStdString());
    const std::optional<uint16_t> rowVideo = stream::PidFromText(row1[1]);
    const std::optional<uint16_t> rowAudio = stream::PidFromText(row1[2]);
    if (fieldVideo && fieldAudio && rowVideo && rowAudio) {
        // SetProgramClick rebuilds the graph even for the programme already playing, which would
        // interrupt the picture, so it is called only when something differs. The texts are
        // compared through the same functions it writes them with.
        const bool differs = *fieldVideo != *rowVideo || *fieldAudio != *rowAudio ||
                             listing.videoItem != selection_.ChoixCodecVideo->ItemIndex() ||
                             listing.audioItem != selection_.ChoixCodecAudio->ItemIndex() ||
                             selection_.ProgramRcvTxt->text() != Q(stream::ReceivedProgrammeText(row1[0], 1)) ||
                             selection_.ProviderTxt->text() != Q(stream::ProviderText(row1[5], 1));
        if (differs)
            selection_.SetProgram1Click();
    }
    // The buttons of the new list are offered, whether or not programme 1 had to be selected.
    if (!listing.buttons.empty())
        selection_.ProgramButtons[0]->setEnabled(true);
    for (size_t i = 1; i < selection_.ProgramButtons.size(); ++i)
        selection_.ProgramButtons[i]->setEnabled(true);
    selection_.GetInfoIni->setEnabled(true);
}

void ProgrammeListArea::EndAutoMode()
{
    // The Tag must be 0 first, because ButtonGetPidSwitched acts on it; with 1 it would begin a
    // new search.
    AutoPIDbtn->SetTag(0);
    ButtonGetPidSwitched();
    TmrAnalyseDVB->stop();
}

void ProgrammeListArea::Memo2Add(const std::string& line)
{
    if (Memo2)
        Memo2->appendPlainText(Q(line));
}

std::vector<std::string> ProgrammeListArea::Memo2Lines() const
{
    std::vector<std::string> lines;
    // Splitting the text of an empty memo would give one empty line instead of none.
    if (Memo2->document()->isEmpty())
        return lines;
    for (const QString& line : Memo2->toPlainText().split('\n'))
        lines.push_back(line.toStdString());
    return lines;
}

} // namespace ondrel::app
