/*
 * Turns a choice of programme, PIDs and codecs into what the playback graph plays. Buttons, PID
 * fields and radios write the choice into the shared receiver state, and from there it takes one
 * of two paths: mskPidChange remaps the standing graph in place, while ChangeVideoCodec and
 * ChangeAudioCodec go through ReleaseGraph, BuildGraph, ShowDecoders and RunGraph. SetProgramClick
 * uses both, the PIDs first. LedGraphe's Tag doubles as the record that a graph exists.
 * StartupSelection sets the codec names StartupGraph builds from, and until StartupGraph has run,
 * codec changes build nothing.
 */
#include "programme_selection.h"

#include "hardware/clock.h"
#include "stream/playback/graph_name.h"
#include "stream/playback/playback_graph.h"
#include "stream/programmes/programme_texts.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace ondrel::app {

namespace {

// The longest waits for the graph's events; each ends as soon as its event has come.
constexpr int64_t HandOverEndMicros = 200'000; // the reader finishes its hand-over to the old graph
constexpr int64_t GraphStartMicros = 200'000;  // a new graph settles before it is run
constexpr int64_t PidChangeMicros = 160'000;   // the demultiplexer takes new PIDs
// How often the graph's decoding errors are looked at.
constexpr int DecodingErrorsIntervalMs = 100;

// A missing wait hook returns at once with the event taken as come. The callers ignore the result,
// so a wait that reaches its bound delays them but does not stop them.
EventWaitResult Await(const std::function<EventWaitResult(int64_t)>& wait, int64_t boundMicros)
{
    return wait ? wait(boundMicros) : EventWaitResult{true, currentClock().precise()};
}

const QColor FieldEdited(192, 192, 192);  // clSilver: edited, not applied
const QColor FieldApplied(255, 255, 255); // clWindow

widgets::TColor ShadeColour(stream::ButtonShade shade)
{
    switch (shade) {
    case stream::ButtonShade::MedGray: return widgets::clMedGray;
    case stream::ButtonShade::SkyBlue: return widgets::clSkyBlue;
    case stream::ButtonShade::MoneyGreen: return widgets::clMoneyGreen;
    case stream::ButtonShade::Green: return widgets::clGreen;
    }
    return widgets::clGreen;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

template <typename W>
W* Placed(W* w, const char* name, int x, int y, int width, int height)
{
    w->setObjectName(name);
    w->setGeometry(x, y, width, height);
    return w;
}

// SetItemIndex(0) runs while OnClick is still unset, so creating a group starts no codec handler.
widgets::RadioGroup* Radio(QWidget* parent, const char* name, const char* caption, const QStringList& items, int x,
                           int y, int width, int height, int columns = 1)
{
    auto* group = Placed(new widgets::RadioGroup(parent), name, x, y, width, height);
    group->SetCaption(caption);
    group->SetColumns(columns);
    group->SetItems(items);
    group->SetItemIndex(0);
    return group;
}

void SetFieldColour(QLineEdit* field, const QColor& colour)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, colour);
    field->setPalette(palette);
}

} // namespace

GraphOperations GraphOperations::Playback()
{
    GraphOperations ops;
    ops.create = [](stream::VideoPanel* owner, std::string& error, const std::string& name) {
        return stream::CreateDirectShowGraph(owner, false, false, error, true, name);
    };
    ops.free = [] { stream::FreeDirectShowGraph(); };
    ops.setNewPids = [](int video, int audio) { stream::Mpeg2DemultiplexerSetNewPids(video, audio); };
    ops.filterName = [](int index) {
        std::string name;
        stream::GetGraphFilterName(index, name);
        return name;
    };
    ops.awaitHandOverEnd = [](int64_t bound) { return stream::AwaitHandOverEnd(bound); };
    ops.awaitSettled = [](int64_t bound) { return stream::AwaitGraphSettled(bound); };
    ops.answerErrors = [](int64_t now) { return stream::AnswerDecodingErrors(now); };
    return ops;
}

ProgrammeSelection::ProgrammeSelection(receiver::ReceiverState& state, stream::TsAnalysis& analysis, QWidget* panel,
                                       widgets::VideoPanelWidget* videoPanel, ProgrammeSelectionView view, GraphOperations graph)
    : pnlVideo(videoPanel), state_(state), analysis_(analysis), view_(std::move(view)),
      graph_(std::move(graph))
{
    ProgramRcvTxt = Placed(new QLabel(panel), "ProgramRcvTxt", 6, 4, 216, 16);
    ProviderTxt = Placed(new QLabel(panel), "ProviderTxt", 6, 22, 216, 16);
    // Names from the air are plain text: "<" and "&" show as they are.
    ProgramRcvTxt->setTextFormat(Qt::PlainText);
    ProviderTxt->setTextFormat(Qt::PlainText);
    CodecTxt = Placed(new QLabel(panel), "CodecTxt", 6, 40, 180, 16);
    LedGraphe = new ImageLed(panel, "LedGraphe");
    LedGraphe->move(204, 41);

    const char* buttonNames[6] = {"program1Btn", "program2Btn", "program3btn", "program4btn", "program5btn", "program6btn"};
    for (int i = 0; i < 6; ++i) {
        // Two rows of three: i = 4 gives x = 6 + 74 * 1 = 80 and y = 60 + 28 * 1 = 88.
        auto* button = Placed(new widgets::TzGradBtn(panel), buttonNames[i], 6 + 74 * (i % 3), 60 + 28 * (i / 3), 70, 24);
        button->SetCaption(QStringLiteral("Station%1").arg(i + 1));
        button->SetShowAccelChar(false); // service names from the air show as they are, '&' too
        button->OnClick = [this, n = i + 1](QWidget*) { SetProgramClick(n); };
        ProgramButtons[size_t(i)] = button;
    }
    ResetGraphBtn = Placed(new QPushButton(QStringLiteral("Reset"), panel), "ResetGraphBtn", 6, 116, 60, 22);
    connect(ResetGraphBtn, &QPushButton::clicked, this, [this] { ResetGraphBtnClick(); });
    GetInfoIni = Placed(new QPushButton(QStringLiteral("Pid du .ini"), panel), "GetInfoIni", 70, 116, 80, 22);
    connect(GetInfoIni, &QPushButton::clicked, this, [this] { PidFromIni(); });

    ChoixCodecVideo = Radio(panel, "ChoixCodecVideo", "Codec", {"Mpeg2", "H264", "H265"}, 6, 142, 105, 78);
    ChoixCodecAudio = Radio(panel, "ChoixCodecAudio", "Audio", {"MPA", "AAC", "AC3"}, 117, 142, 105, 78);
    ChoixCodecVideo->OnClick = [this](QWidget*) { ChangeVideoCodec(); };
    ChoixCodecAudio->OnClick = [this](QWidget*) { ChangeAudioCodec(); };

    // Limits typing to digits, not to a PID's range: 99999 and an empty field pass here, and
    // PidFromText decides in mskPidChange.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), panel);
    mskVideoPid = Placed(new QLineEdit(panel), "mskVideoPid", 6, 224, 60, 20);
    mskAudioPid = Placed(new QLineEdit(panel), "mskAudioPid", 72, 224, 60, 20);
    for (QLineEdit* field : {mskVideoPid, mskAudioPid}) {
        field->setMaxLength(5);
        field->setValidator(digits);
        field->installEventFilter(this);
    }
    // textChanged also fires for setText, so a PID written by the program turns the field silver
    // until mskPidChange applies it.
    connect(mskVideoPid, &QLineEdit::textChanged, this, [this] { mskVideoPidPrepareChange(); });
    connect(mskAudioPid, &QLineEdit::textChanged, this, [this] { mskAudioPidPrepareChange(); });

    VideoDecoderCodectxt = Placed(new QLabel(panel), "VideoDecoderCodectxt", 6, 248, 216, 16);
    AudioDecoderCodectxt = Placed(new QLabel(panel), "AudioDecoderCodectxt", 6, 266, 216, 16);
    RgFormat = Radio(panel, "RgFormat", "Format", {"4/3", "16/9", "1/1", "auto"}, 6, 284, 216, 40, 4);
    RgFormat->SetItemIndex(3);

    decodingErrorsTimer_.setInterval(DecodingErrorsIntervalMs);
    connect(&decodingErrorsTimer_, &QTimer::timeout, this, [this] { DecodingErrorsTick(); });
    decodingErrorsTimer_.start();
}

ProgrammeSelection::~ProgrammeSelection()
{
    decodingErrorsTimer_.stop();
    if (graph_.free)
        graph_.free();
}

void ProgrammeSelection::ResetGraphPids()
{
    state_.GraphVideoPid = 0xFFFF;
    state_.GraphAudioPid = 0xFFFF;
    mskVideoPid->setText(QStringLiteral("65535"));
    mskAudioPid->setText(QStringLiteral("65535"));
    mskPidChange();
}

void ProgrammeSelection::TabloBtnStationCreate()
{
    for (widgets::TzGradBtn* button : ProgramButtons) {
        // Has to come before PidFromIni, which enables and colours the configured buttons; the
        // other way round they would end up grey.
        button->setEnabled(false);
        button->SetEndColor(widgets::clMedGray);
    }
}

void ProgrammeSelection::StartupSelection()
{
    state_.VideoChangeGuard = false;
    state_.AudioChangeGuard = false;
    state_.VideoCodecName = "Mpeg2";
    state_.AudioCodecName = "MPA";
    // Only a request: AnalyseDVBTimer carries it out on its next tick that has a stream.
    analysis_.AnalysisResetRequest = 1;
    PidFromIni();
}

bool ProgrammeSelection::StartupGraph()
{
    // Set before the attempt and kept after a failure, so a later codec change or programme button
    // can still try to build a graph.
    startupBuildDone_ = true;
    std::string error;
    if (graph_.create(pnlVideo, error, stream::MakeGraphName(state_.VideoCodecName, state_.AudioCodecName))) {
        LedGraphe->SetTag(1);
        // Frees the graph just built and builds it again with the radio's codec, then shows its
        // decoders and sets it running, which the creation above does not do.
        ChangeVideoCodec();
        return true;
    }
    if (view_.memo)
        view_.memo("DirectShow error");
    LedGraphe->SetTag(0);
    return false;
}

void ProgrammeSelection::PidFromIni()
{
    // The clamp is written back to the state: a count of 9 becomes 6, which keeps the index within
    // the six buttons.
    state_.IniProgramCount = std::min<uint8_t>(state_.IniProgramCount, 6);
    for (int i = 0; i < state_.IniProgramCount; ++i) {
        const std::array<std::string, 5>& ini = state_.IniProgramTable[size_t(i)];
        widgets::TzGradBtn* button = ProgramButtons[size_t(i)];
        button->setEnabled(true);
        button->SetEndColor(ShadeColour(stream::ShadeOfVideoCodec(ini[3])));
        button->SetCaption(Q(stream::IniButtonCaption(ini[0])));
        // The sixth field is the one SetProgramClick gives to ProviderText, so a configured
        // programme carries "init" there. Filling the table selects nothing; that waits for
        // SetProgramClick.
        state_.ProgramTable[size_t(i)] = {ini[0], ini[1], ini[2], ini[3], ini[4], "init"};
    }
}

void ProgrammeSelection::SetProgramButton(int n, const std::string& caption, stream::ButtonShade shade)
{
    if (n < 1 || n > 6)
        return;
    widgets::TzGradBtn* button = ProgramButtons[size_t(n - 1)];
    button->SetCaption(Q(caption));
    button->SetEndColor(ShadeColour(shade));
}

void ProgrammeSelection::SetProgramClick(int n)
{
    if (n < 1 || n > 6)
        return;
    const std::array<std::string, 6>& row = state_.ProgramTable[size_t(n - 1)];
    // A button whose row holds no programme (the list found fewer) changes nothing: taking its empty codec
    // names would switch the decoders away from the programme playing.
    if (std::all_of(row.begin(), row.end(), [](const std::string& field) { return field.empty(); }))
        return;
    ProgramRcvTxt->setText(Q(stream::ReceivedProgrammeText(row[0], n)));
    ProviderTxt->setText(Q(stream::ProviderText(row[5], n)));
    // A row whose PID texts are not numbers keeps the PIDs in force.
    const std::optional<uint16_t> video = stream::PidFromText(row[1]);
    const std::optional<uint16_t> audio = stream::PidFromText(row[2]);
    // Both PIDs must parse, and both fields are filled before the single mskPidChange, so this
    // click does not send a new video PID with an old audio one. A standing graph is remapped here
    // and then replaced by the rebuild below.
    if (video && audio) {
        state_.SelectedVideoPid = *video;
        state_.SelectedAudioPid = *audio;
        mskVideoPid->setText(Q(stream::PidFieldText(*video)));
        mskAudioPid->setText(Q(stream::PidFieldText(*audio)));
        mskPidChange();
    }
    state_.VideoCodecName = stream::FirstChars(row[3], 5);
    state_.AudioCodecName = stream::FirstChars(row[4], 3);
    CodecTxt->setText(Q("S" + state_.VideoCodecName + " + " + state_.AudioCodecName));

    // With the guard up, the click caused by moving the audio radio returns from ChangeAudioCodec
    // without building; the video side below then builds once for both codecs.
    state_.AudioChangeGuard = true;
    const std::optional<int> audioItem = stream::AudioItemOfCodec(state_.AudioCodecName);
    if (audioItem && *audioItem != 0) {
        ChoixCodecAudio->SetItemIndex(*audioItem);
    } else {
        // A codec without a radio item becomes MPA in the state as well, so that name and radio
        // agree for the build.
        state_.AudioCodecName = "MPA";
        ChoixCodecAudio->SetItemIndex(0);
    }
    // Moving the video radio rebuilds through its click; when it stays, the graph is rebuilt here, so
    // every programme button costs exactly one rebuild.
    state_.VideoChangeGuard = false;
    const int before = ChoixCodecVideo->ItemIndex();
    // ChangeVideoCodec takes the codec name back from the radio, so the row's name counts only
    // through the item chosen here. A move from 0 to 1 builds inside this call; a stay at 1 builds
    // just below.
    ChoixCodecVideo->SetItemIndex(stream::VideoItemOfProgramme(state_.VideoCodecName));
    if (ChoixCodecVideo->ItemIndex() == before)
        ChangeVideoCodec();
    // ChangeVideoCodec lowers this guard too, but not when it returns early before start-up; left
    // up, it would swallow the next audio click.
    state_.AudioChangeGuard = false;
    RgFormat->SetItemIndex(3);
}

void ProgrammeSelection::ResetGraphBtnClick() { SetProgram1Click(); }

void ProgrammeSelection::mskVideoPidPrepareChange() { SetFieldColour(mskVideoPid, FieldEdited); }

void ProgrammeSelection::mskAudioPidPrepareChange() { SetFieldColour(mskAudioPid, FieldEdited); }

void ProgrammeSelection::mskPidChange()
{
    const std::optional<uint16_t> video = stream::PidFromText(mskVideoPid->text().toStdString());
    if (!video)
        return; // stays silver, nothing applied
    // The video PID is taken over even when the audio text then fails; in that case the audio
    // field keeps its colour and the demultiplexer is not touched.
    state_.SelectedVideoPid = *video;
    SetFieldColour(mskVideoPid, FieldApplied);
    const std::optional<uint16_t> audio = stream::PidFromText(mskAudioPid->text().toStdString());
    if (!audio)
        return;
    state_.SelectedAudioPid = *audio;
    SetFieldColour(mskAudioPid, FieldApplied);
    pnlVideo->PaintWhole(QColor(0xA0, 0xA0, 0xA4)); // clMedGray
    // Without a graph the PIDs only wait in the state, and the next ChangeVideoCodec passes them
    // to RunGraph.
    if (GraphBuilt()) {
        graph_.setNewPids(state_.SelectedVideoPid, AudioPidForDemux(state_.SelectedAudioPid));
        Await(graph_.awaitSettled, PidChangeMicros);
        state_.GraphVideoPid = state_.SelectedVideoPid;
        state_.GraphAudioPid = state_.SelectedAudioPid;
    }
    RgFormat->SetItemIndex(3);
}

void ProgrammeSelection::ChangeVideoCodec()
{
    // A radio moved by the program while the other handler runs: that handler builds.
    if (state_.VideoChangeGuard) {
        // The guard works once: the click it was raised for lowers it, so the next one by hand
        // gets through.
        state_.VideoChangeGuard = false;
        return;
    }
    // Before start-up builds the first graph (a retune during the configuration read) there is nothing to
    // rebuild.
    if (!startupBuildDone_)
        return;
    ReleaseGraph();
    state_.VideoCodecName = std::string(stream::VideoCodecOfItem(ChoixCodecVideo->ItemIndex()));
    state_.AudioChangeGuard = true;
    // Brings the audio radio into line with the codec in the state. The guard is lowered
    // explicitly afterwards, because no click comes to lower it when the radio already stands
    // there.
    if (const std::optional<int> item = stream::AudioItemOfCodec(state_.AudioCodecName))
        ChoixCodecAudio->SetItemIndex(*item);
    state_.AudioChangeGuard = false;
    CodecTxt->setText(Q("V" + state_.VideoCodecName + " + " + state_.AudioCodecName));
    // When the build fails the old graph is already gone: LedGraphe is off, GraphRunning stays
    // false and the decoder texts keep their last names.
    if (BuildGraph()) {
        ShowDecoders();
        RunGraph(state_.SelectedVideoPid, state_.SelectedAudioPid);
    }
    RgFormat->SetItemIndex(3);
}

void ProgrammeSelection::ChangeAudioCodec()
{
    if (state_.AudioChangeGuard) {
        state_.AudioChangeGuard = false;
        return;
    }
    if (!startupBuildDone_)
        return;
    ReleaseGraph();
    state_.VideoChangeGuard = true;
    if (const std::optional<int> item = stream::VideoItemOfCodec(state_.VideoCodecName))
        ChoixCodecVideo->SetItemIndex(*item);
    // While the programme list runs there is no video codec: this build takes the radio's.
    const bool borrowed = state_.VideoCodecName.empty();
    if (borrowed)
        state_.VideoCodecName = std::string(stream::VideoCodecOfItem(ChoixCodecVideo->ItemIndex()));
    state_.VideoChangeGuard = false;
    state_.AudioCodecName = std::string(stream::AudioCodecOfItem(ChoixCodecAudio->ItemIndex()));
    CodecTxt->setText(Q(state_.VideoCodecName + " + " + state_.AudioCodecName));
    if (BuildGraph()) {
        ShowDecoders(); // the audio decoder changes with the audio codec
        RunGraph(state_.GraphVideoPid, state_.GraphAudioPid);
    }
    // The borrowed name is cleared even if the build failed, so the state again shows that no
    // video codec is chosen.
    if (borrowed)
        state_.VideoCodecName.clear();
    RgFormat->SetItemIndex(3);
}

void ProgrammeSelection::DecodingErrorsTick()
{
    if (!graph_.answerErrors || !GraphBuilt())
        return;
    const std::optional<std::string> line = graph_.answerErrors(currentClock().nowMicros());
    if (line && view_.memo)
        view_.memo(*line);
}

void ProgrammeSelection::ReleaseGraph()
{
    // GraphRunning drops before the wait, so the wait is for a hand-over already under way;
    // freeing first could take the graph from under the reader. After 200 ms the graph is freed in
    // any case. Unlike the waits, the create, free, setNewPids and filterName hooks are called
    // unchecked here and below, so they must be set.
    state_.GraphRunning = false;
    Await(graph_.awaitHandOverEnd, HandOverEndMicros);
    graph_.free();
    LedGraphe->SetTag(0);
}

bool ProgrammeSelection::BuildGraph()
{
    std::string error;
    if (graph_.create(pnlVideo, error, stream::MakeGraphName(state_.VideoCodecName, state_.AudioCodecName))) {
        LedGraphe->SetTag(1);
        return true;
    }
    if (view_.memo)
        view_.memo("DirectShow error:" + error);
    LedGraphe->SetTag(0);
    return false;
}

void ProgrammeSelection::ShowDecoders()
{
    std::vector<std::string> names;
    // At most nine filters are read, and the first empty name ends the list: names at 0 to 3 and
    // none at 4 give four.
    for (int i = 0; i < 9; ++i) {
        std::string name = graph_.filterName(i);
        if (name.empty())
            break;
        names.push_back(std::move(name));
    }
    const stream::GraphDecoders decoders = stream::DecodersOfFilterList(names);
    // An empty decoder name leaves the previous text standing.
    if (!decoders.audio.empty())
        AudioDecoderCodectxt->setText(Q(decoders.audio));
    if (!decoders.video.empty())
        VideoDecoderCodectxt->setText(Q(decoders.video));
}

void ProgrammeSelection::RunGraph(uint16_t videoPid, uint16_t audioPid)
{
    Await(graph_.awaitSettled, GraphStartMicros);
    // The PIDs go in before GraphRunning is raised, so the graph is not marked as running while
    // the demultiplexer still lacks them.
    graph_.setNewPids(videoPid, AudioPidForDemux(audioPid));
    state_.GraphRunning = true;
}

int ProgrammeSelection::AudioPidForDemux(uint16_t audioPid) const
{
    // The bound is tested first because the table is indexed by PID and any 16-bit value can
    // arrive, such as the 0xFFFF of ResetGraphPids. DemuxAudioPid then learns whether the analysis
    // marked this PID as a PMT.
    const bool tablePid = audioPid < stream::PidCount && analysis_.Tables.PidKind[audioPid] == stream::PidKindPmt;
    return stream::DemuxAudioPid(audioPid, tablePid);
}

bool ProgrammeSelection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mskVideoPid || watched == mskAudioPid) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                mskPidChange();
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the field, not the window.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Opening the field's context menu or changing to another window would otherwise apply
            // a half-typed PID.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                mskPidChange();
        }
    }
    // The base filter returns false, so the field still handles the event itself after this.
    return QObject::eventFilter(watched, event);
}

} // namespace ondrel::app
