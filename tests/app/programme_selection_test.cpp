// The programme choice and the automatic programme list on the window's controls, against a stand-in
// playback graph that records what it is asked, in virtual time.
#include "support/qt_environment.h"
#include "stream/analysis/section_writer.h"

#include "app/programme_list_area.h"
#include "app/programme_selection.h"
#include "hardware/clock.h"
#include "stream/programmes/programme_texts.h"
#include "widgets/grad_btn.h"

#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

using Lines = std::vector<std::string>;
using stream::test::Es;
using stream::test::Packet;
using stream::test::Packetise;

// Registered while statics are initialised and so ahead of the Window fixture, whose members
// include widgets that need the Qt application to exist first.
const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The playback graph's operations, recorded.
struct GraphRecord {
    std::vector<std::string> builds;              // graph names asked for
    std::vector<std::pair<int, int>> pids;        // PIDs handed to the demultiplexer
    int frees = 0;
    bool failBuilds = false;
    bool built = false;
    Lines steps; // every operation and wait, in order
    std::vector<int64_t> errorsAnsweredAt;
    std::vector<std::optional<std::string>> errorLines; // what the next answers say, in order

    // The returned wait ends at once and leaves the clock where it was; it records what was
    // awaited and with which bound, for example "settled 200000". The pointer is kept, not a copy
    // of the text, so pass a string literal or a text that outlives the operation.
    std::function<EventWaitResult(int64_t)> Await(const char* what)
    {
        return [this, what](int64_t bound) {
            steps.push_back(std::string(what) + " " + std::to_string(bound));
            return EventWaitResult{true, true};
        };
    }

    app::GraphOperations Operations()
    {
        app::GraphOperations ops;
        ops.create = [this](stream::VideoPanel*, std::string& error, const std::string& name) {
            steps.push_back("create");
            // The name is noted before the result is decided, so a failed build counts in builds
            // as well.
            builds.push_back(name);
            built = !failBuilds;
            error = failBuilds ? "Could not use the Universal Source filter." : "";
            return built;
        };
        ops.free = [this] {
            steps.push_back("free");
            ++frees;
            built = false;
        };
        ops.setNewPids = [this](int video, int audio) {
            steps.push_back("set PIDs");
            pids.emplace_back(video, audio);
        };
        ops.answerErrors = [this](int64_t now) {
            errorsAnsweredAt.push_back(now);
            // Two cases give no line: the queue is used up, or the queued answer is itself
            // nullopt. The time is recorded in both, so the calls can be counted apart from what
            // they said.
            if (errorLines.empty())
                return std::optional<std::string>();
            std::optional<std::string> line = errorLines.front();
            errorLines.erase(errorLines.begin());
            return line;
        };
        ops.awaitHandOverEnd = Await("hand-over end");
        ops.awaitSettled = Await("settled");
        ops.filterName = [this](int index) {
            const Lines names = {"AAC audio decoder", "H.264 video decoder", "MPEG-2 Demultiplexer",
                                 "Default DirectSound Device", "Universal Source", "Video Mixing Renderer"};
            // The list does not depend on the graph's name. Without a built graph, or past the
            // sixth name, the answer is an empty string; a negative index becomes a huge size_t
            // and is refused by the same test.
            return built && size_t(index) < names.size() ? names[size_t(index)] : std::string();
        };
        return ops;
    }
};

struct Window : ::testing::Test {
    // The order of the members matters. The clock is installed before the state, the widgets and
    // the objects built on them are made, so those start in virtual time, and the reverse order of
    // destruction takes it away after them.
    VirtualClock clock;
    ScopedClock installed{clock};
    receiver::ReceiverState state;
    // The callback reads list when a line arrives, not here, where list does not exist yet.
    // Nothing may log through the analysis before the constructor has made the list.
    stream::TsAnalysis analysis{[this](const std::string& line) { list->Memo2Add(line); }};
    QWidget panel;
    widgets::VideoPanelWidget* video = new widgets::VideoPanelWidget(&panel, "pnlVideo", QColor(160, 160, 164));
    Lines memo;
    GraphRecord graph;
    int viterbiTag = 1;
    bool french = false;
    std::unique_ptr<app::ProgrammeSelection> selection;
    std::unique_ptr<app::ProgrammeListArea> list;

    Window()
    {
        app::ProgrammeSelectionView view;
        view.memo = [this](const std::string& line) { memo.push_back(line); };
        selection = std::make_unique<app::ProgrammeSelection>(state, analysis, &panel, video, view, graph.Operations());
        app::ProgrammeListView listView;
        listView.viterbiLockTag = [this] { return viterbiTag; };
        listView.frenchTexts = [this] { return french; };
        list = std::make_unique<app::ProgrammeListArea>(state, analysis, *selection, &panel, &panel, listView);
    }
    ~Window() override
    {
        // The list was made with the selection, so it goes first; both go while the panel,
        // analysis and graph record they use are still alive.
        list.reset();
        selection.reset();
    }

    // Start-up as the window runs it: the configuration's PID reset, the buttons, the choice, the graph.
    void StartUp()
    {
        selection->ResetGraphPids();
        selection->TabloBtnStationCreate();
        selection->StartupSelection();
        selection->StartupGraph();
    }
    // Rows are numbered from 1 like the buttons, the table from 0. The columns are name, video
    // PID, audio PID, video codec, audio codec and provider, all as text.
    void Row(int n, std::array<std::string, 6> row) { state.ProgramTable[size_t(n - 1)] = std::move(row); }
    static void Key(QWidget* w, int key)
    {
        // sendEvent calls the widget directly and returns when it has handled the key, so the
        // effects can be checked on the next line and the event can live on the stack.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    // Silver marks a field whose text has been edited but not yet applied; a successful change of
    // PIDs takes the colour away.
    bool FieldSilver(QLineEdit* field) const { return field->palette().color(QPalette::Base) == QColor(192, 192, 192); }

    // Blocks of seven packets carrying `packets`, padded with null packets, as the reader captures them.
    void Capture(const std::vector<Packet>& packets)
    {
        std::vector<uint8_t> bytes;
        for (const Packet& p : packets)
            bytes.insert(bytes.end(), p.begin(), p.end());
        // A transport stream null packet: sync byte 0x47, then PID 0x1FFF in the next two bytes,
        // then 0x10 for payload without an adaptation field.
        Packet null{};
        null.fill(0xFF);
        null[0] = 0x47;
        null[1] = 0x1F;
        null[2] = 0xFF;
        null[3] = 0x10;
        // Padding stops at a whole number of blocks and not below two blocks of 7 x 188 = 1316
        // bytes. Four packets, 752 bytes, get ten null packets to reach 2632; an empty list gives
        // fourteen null packets, so there is still data to analyse.
        while (bytes.size() % stream::TsAnalysisBuffer::BlockSize != 0 || bytes.size() < 2u * 1316)
            bytes.insert(bytes.end(), null.begin(), null.end());
        for (size_t at = 0; at < bytes.size(); at += stream::TsAnalysisBuffer::BlockSize)
            analysis.Buffer.AppendBlock(bytes.data() + at, 9360);
    }
    // The automatic mode switched on, with a stream present, as the refresh tick reports it.
    void AutoModeOnWithStream()
    {
        // This is a toggle, so the mode must be off on entry. Switching it on clears TsPresent, so
        // the stream is reported afterwards; the other way round the flag would be lost.
        list->BasculeAutoPID();
        list->LedGetTSthreadON->SetTag(1);
        state.TsPresent = true;
        state.AnalysisBlockLimit = 200;
    }
    Lines Memo2() const { return list->Memo2Lines(); }
};

std::vector<Packet> Join(std::initializer_list<std::vector<Packet>> parts)
{
    std::vector<Packet> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A multiplex of two programmes: 10 in H.264 + AAC, 20 in MPEG-2 without sound, with their names.
std::vector<Packet> TwoProgrammes()
{
    using namespace stream::test;
    // The PIDs show up in decimal later: 0x401 and 0x402 are 1025 and 1026, 0x501 is 1281, and the
    // map tables 0x1200 and 0x1300 are 4608 and 4864. Stream types 0x1B, 0x0F and 0x02 are H.264,
    // AAC and MPEG-2 video.
    return Join({Packetise(0, Pat({{10, 0x1200}, {20, 0x1300}})),
                 Packetise(0x1200, Pmt(10, 0x401, {{0x1B, 0x401}, {0x0F, 0x402}})),
                 Packetise(0x1300, Pmt(20, 0x501, {{0x02, 0x501}})),
                 Packetise(0x11, Sdt({{10, ServiceDescriptor(0x19, "Relay North", "Camera One")},
                                      {20, ServiceDescriptor(0x01, "Relay South", "Camera Two")}}))});
}

TEST_F(Window, StartUpBuildsTheGraphForMpeg2AndMpaAndShowsItsDecoders)
{
    state.IniProgramCount = 2;
    // Configuration rows have five columns; the sixth, the provider, is filled with "init" when
    // they are copied to ProgramTable, as the last check of this test shows.
    state.IniProgramTable[0] = {"Abcd@Relay", "512", "513", "Mpeg2", "MPA"};
    state.IniProgramTable[1] = {"ABCDEFGHIJKLMNO", "1025", "1026", "H264", "AAC"};
    StartUp();

    // The PID fields start at 65535, which plays nothing; the start graph is built, then rebuilt by the
    // codec handler, which runs it.
    EXPECT_EQ(selection->mskVideoPid->text(), "65535");
    EXPECT_EQ(graph.builds, (Lines{"decod Mpeg2MPA.grf", "decod Mpeg2MPA.grf"}));
    EXPECT_EQ(graph.pids, (std::vector<std::pair<int, int>>{{65535, 65535}}));
    EXPECT_TRUE(state.GraphRunning);
    EXPECT_EQ(selection->LedGraphe->Tag(), 1);
    // The record names the same filters for every graph, so an AAC and an H.264 decoder appear
    // here beside an Mpeg2 and MPA graph. The check is on picking the audio and video decoders out
    // of the filter list.
    EXPECT_EQ(selection->AudioDecoderCodectxt->text(), "AAC audio decoder");
    EXPECT_EQ(selection->VideoDecoderCodectxt->text(), "H.264 video decoder");
    EXPECT_EQ(selection->CodecTxt->text(), "VMpeg2 + MPA");
    EXPECT_EQ(analysis.AnalysisResetRequest.load(), 1);
    EXPECT_TRUE(memo.empty());

    // The configuration's programmes on their buttons, the others grey and off.
    const auto& b = selection->ProgramButtons;
    // A caption ends before the "@" of the name, or after ten characters where there is none:
    // fifteen letters become "ABCDEFGHIJ". The table keeps the full name.
    EXPECT_EQ(b[0]->Caption(), "Abcd");
    EXPECT_EQ(b[1]->Caption(), "ABCDEFGHIJ");
    EXPECT_EQ(b[0]->EndColor(), widgets::clSkyBlue);
    EXPECT_EQ(b[1]->EndColor(), widgets::clMoneyGreen);
    EXPECT_TRUE(b[0]->isEnabled() && b[1]->isEnabled());
    EXPECT_EQ(b[0]->objectName(), "program1Btn");
    EXPECT_EQ(b[2]->objectName(), "program3btn");
    for (size_t i = 2; i < 6; ++i) {
        EXPECT_FALSE(b[i]->isEnabled());
        EXPECT_EQ(b[i]->EndColor(), widgets::clMedGray);
    }
    EXPECT_EQ(state.ProgramTable[1], (std::array<std::string, 6>{"ABCDEFGHIJKLMNO", "1025", "1026", "H264", "AAC", "init"}));
}

TEST_F(Window, AFailedStartGraphIsRebuiltByTheNextCodecChange)
{
    graph.failBuilds = true;
    StartUp();
    EXPECT_EQ(memo, Lines{"DirectShow error"});
    EXPECT_EQ(selection->LedGraphe->Tag(), 0);
    selection->ChoixCodecAudio->SetItemIndex(1); // still failing: logged with its reason
    EXPECT_EQ(memo.back(), "DirectShow error:Could not use the Universal Source filter.");

    graph.failBuilds = false;
    graph.builds.clear();
    selection->ChoixCodecVideo->SetItemIndex(1);
    // The name joins both radios: H264 from this change and AAC from the one made while builds
    // failed, so a failed build does not undo the choice.
    EXPECT_EQ(graph.builds, Lines{"decod H264AAC.grf"});
    EXPECT_EQ(selection->LedGraphe->Tag(), 1);
    EXPECT_TRUE(state.GraphRunning);
}

TEST_F(Window, EveryProgrammeButtonRebuildsTheGraphOnce)
{
    StartUp();
    struct Case {
        const char* what;
        std::array<std::string, 6> row;
        const char* graphName;
        int videoItem;
        int audioItem;
        const char* audioCodec;
    };
    const Case cases[] = {
        {"codecs as the radios", {"One", "512", "513", "Mpeg2", "MPA", "init"}, "decod Mpeg2MPA.grf", 0, 0, "MPA"},
        {"both radios move", {"Two", "1025", "1026", "H264", "AAC", "p"}, "decod H264AAC.grf", 1, 1, "AAC"},
        {"only the audio moves", {"Three", "1025", "1026", "H264", "AC3", "p"}, "decod H264AC3.grf", 1, 2, "AC3"},
        {"H265 with MP2", {"Four", "1281", "1282", "H265", "MP2", "p"}, "decod H265MPA.grf", 2, 0, "MPA"},
        {"the same again", {"Four", "1281", "1282", "H265", "MP2", "p"}, "decod H265MPA.grf", 2, 0, "MPA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        graph.builds.clear();
        graph.pids.clear();
        Row(3, c.row);
        selection->SetProgramClick(3);
        // One build per click, even where both radios move and each has a handler that rebuilds on
        // its own. Clicking the same programme again still rebuilds. The guards checked below must
        // be down afterwards.
        EXPECT_EQ(graph.builds, Lines{c.graphName});
        EXPECT_EQ(selection->ChoixCodecVideo->ItemIndex(), c.videoItem);
        EXPECT_EQ(selection->ChoixCodecAudio->ItemIndex(), c.audioItem);
        // MP2 in a row is played as MPA, on the same radio item.
        EXPECT_EQ(state.AudioCodecName, c.audioCodec);
        EXPECT_FALSE(state.VideoChangeGuard);
        EXPECT_FALSE(state.AudioChangeGuard);
        const int videoPid = std::stoi(c.row[1]);
        const int audioPid = std::stoi(c.row[2]);
        // The PIDs go to the demultiplexer with the PID change and again when the new graph runs.
        EXPECT_EQ(graph.pids, (std::vector<std::pair<int, int>>{{videoPid, audioPid}, {videoPid, audioPid}}));
        EXPECT_EQ(selection->mskVideoPid->text().toStdString(), stream::PidFieldText(uint16_t(videoPid)));
        EXPECT_EQ(selection->RgFormat->ItemIndex(), 3);
    }
    EXPECT_EQ(selection->ProgramRcvTxt->text(), "Four");
    EXPECT_EQ(selection->ProviderTxt->text(), "p");
}

// A timer answers the errors of the graph's decoding while a graph is built, at the program's time, and
// puts what they say in the log.
TEST_F(Window, TheDecodingErrorsOfABuiltGraphAreAnsweredAndSaid)
{
    EXPECT_TRUE(selection->DecodingErrorsTimer().isActive());
    EXPECT_EQ(selection->DecodingErrorsTimer().interval(), 100);
    selection->DecodingErrorsTick();
    EXPECT_TRUE(graph.errorsAnsweredAt.empty()) << "no graph yet";
    StartUp();
    graph.errorLines = {std::string("Decoding error (h264parse0: No valid frames found before end of stream): "
                                    "decoding restarted"),
                        std::nullopt};
    clock.advance(250'000);
    const int64_t now = clock.nowMicros();
    selection->DecodingErrorsTick();
    selection->DecodingErrorsTick();
    EXPECT_EQ(graph.errorsAnsweredAt, (std::vector<int64_t>{now, now}));
    EXPECT_EQ(memo, (Lines{"Decoding error (h264parse0: No valid frames found before end of stream): "
                           "decoding restarted"}));
    // A rebuild frees the old graph before it creates the new one, so after a failure the ticks
    // stop asking and the count stays at two.
    graph.failBuilds = true;
    selection->ChoixCodecVideo->SetItemIndex(1);
    ASSERT_EQ(selection->LedGraphe->Tag(), 0);
    selection->DecodingErrorsTick();
    EXPECT_EQ(graph.errorsAnsweredAt.size(), 2u) << "no graph built";
}

TEST_F(Window, ProgrammeTextsAndARowWithoutNumbers)
{
    StartUp();
    selection->mskVideoPid->setText("00512");
    selection->mskAudioPid->setText("00513");
    selection->mskPidChange();
    // Each bad column is treated alone: the empty name becomes "Station" with the button's number,
    // the empty provider becomes dashes, "abc" leaves the video PID, and the codecs still apply
    // and rebuild the graph.
    Row(2, {"", "abc", "513", "H264", "AAC", ""});
    selection->SetProgramClick(2);
    EXPECT_EQ(selection->ProgramRcvTxt->text(), "Station2");
    EXPECT_EQ(selection->ProviderTxt->text(), "- - - - - ");
    EXPECT_EQ(selection->CodecTxt->text(), "VH264 + AAC");
    // The PIDs in force stay.
    EXPECT_EQ(state.SelectedVideoPid, 512);
    EXPECT_EQ(selection->mskVideoPid->text(), "00512");
    EXPECT_EQ(graph.pids.back(), (std::pair<int, int>{512, 513}));

    // A button whose row is empty (the list found fewer programmes) leaves the programme playing.
    graph.builds.clear();
    Row(5, {"", "", "", "", "", ""});
    selection->SetProgramClick(5);
    EXPECT_TRUE(graph.builds.empty());
    EXPECT_EQ(selection->CodecTxt->text(), "VH264 + AAC");
    EXPECT_EQ(selection->ProgramRcvTxt->text(), "Station2");
}

TEST_F(Window, NamesFromTheAirShowAsTheyAre)
{
    StartUp();
    const QString name = QStringLiteral("R&D <Two>");
    Row(1, {name.toStdString(), "256", "257", "Mpeg2", "MPA", "A&B <Sat>"});
    selection->SetProgramButton(1, name.toStdString(), stream::ButtonShade::SkyBlue);
    selection->SetProgramClick(1);
    widgets::TzGradBtn* button = selection->ProgramButtons[0];
    EXPECT_EQ(button->Caption(), name);
    // Drawn as a caption that spells the ampersand out, not as "RD" with "D" underlined as an accelerator.
    const QImage shown = button->render();
    EXPECT_FALSE(button->DialogChar(QChar('d'))) << "no key clicks a programme button";
    // With accelerators on, "&&" draws one ampersand and "&" underlines the next letter. The
    // button's own picture has to equal the first and differ from the second; the second check
    // shows that render can tell them apart at all.
    button->SetShowAccelChar(true);
    const QImage asMnemonic = button->render();
    button->SetCaption(QStringLiteral("R&&D <Two>"));
    EXPECT_EQ(shown, button->render());
    EXPECT_NE(shown, asMnemonic);
    EXPECT_EQ(selection->ProgramRcvTxt->text(), name);
    // Left at QLabel's default format, a name such as "<Two>" could be taken for rich text and
    // lose its tag.
    EXPECT_EQ(selection->ProgramRcvTxt->textFormat(), Qt::PlainText);
    EXPECT_EQ(selection->ProviderTxt->textFormat(), Qt::PlainText);
}

TEST_F(Window, ACodecRadioRebuildsOnceAndTheOtherRadioFollowsTheNames)
{
    StartUp();
    selection->mskVideoPid->setText("1025");
    selection->mskAudioPid->setText("1026");
    selection->mskPidChange();
    graph.builds.clear();
    graph.pids.clear();
    selection->ChoixCodecAudio->SetItemIndex(1); // the user picks AAC
    EXPECT_EQ(graph.builds, Lines{"decod Mpeg2AAC.grf"});
    EXPECT_EQ(graph.pids, (std::vector<std::pair<int, int>>{{1025, 1026}}));
    EXPECT_EQ(selection->CodecTxt->text(), "Mpeg2 + AAC");
    selection->ChoixCodecVideo->SetItemIndex(2);
    EXPECT_EQ(graph.builds.back(), "decod H265AAC.grf");
    EXPECT_EQ(selection->ChoixCodecAudio->ItemIndex(), 1);
    EXPECT_EQ(graph.builds.size(), 2u);
    selection->ChoixCodecVideo->SetItemIndex(2); // the same item: nothing
    EXPECT_EQ(graph.builds.size(), 2u);

    // While the programme list runs there is no video codec: an audio change borrows the radio's.
    state.VideoCodecName.clear();
    // Clearing the stored name leaves the radio on item 2, so the graph is built for H265 while
    // the name stays empty.
    selection->ChoixCodecAudio->SetItemIndex(2);
    EXPECT_EQ(graph.builds.back(), "decod H265AC3.grf");
    EXPECT_EQ(state.VideoCodecName, "");
}

// Each wait of a rebuild or a PID change (for the hand-over to end, for the graph to settle) stands where
// its fixed pause stood, with that pause as its bound.
TEST_F(Window, RebuildsAndPidChangesWaitForTheGraphsEventsInTheirPlace)
{
    StartUp();
    graph.steps.clear();
    selection->ChoixCodecAudio->SetItemIndex(1);
    // The old hand-over has to end before the graph is freed, and the new graph has to settle
    // before it gets its PIDs.
    EXPECT_EQ(graph.steps, (Lines{"hand-over end 200000", "free", "create", "settled 200000", "set PIDs"}));
    graph.steps.clear();
    selection->mskVideoPid->setText("1025");
    selection->mskAudioPid->setText("1026");
    selection->mskPidChange();
    // Without a rebuild the PIDs go first and the wait follows, with a shorter bound.
    EXPECT_EQ(graph.steps, (Lines{"set PIDs", "settled 160000"}));
}

TEST_F(Window, PidFieldsApplyOnlyNumbers)
{
    StartUp();
    graph.pids.clear();
    QLineEdit* v = selection->mskVideoPid;
    QLineEdit* a = selection->mskAudioPid;

    v->setText("");
    EXPECT_TRUE(FieldSilver(v));
    Key(v, Qt::Key_Return);
    EXPECT_TRUE(FieldSilver(v)); // not a number: nothing applied
    EXPECT_TRUE(graph.pids.empty());

    v->setText("01025");
    a->setText("01026");
    // Return in one field applies both, so the silver goes from the video field too.
    Key(a, Qt::Key_Return);
    EXPECT_FALSE(FieldSilver(v));
    EXPECT_FALSE(FieldSilver(a));
    EXPECT_EQ(graph.pids, (std::vector<std::pair<int, int>>{{1025, 1026}}));
    EXPECT_EQ(state.GraphVideoPid, 1025);
    EXPECT_EQ(state.GraphAudioPid, 1026);

    // No audio: PID 0, or a PID the tables know as a programme's map table.
    a->setText("00000");
    selection->mskPidChange();
    EXPECT_EQ(graph.pids.back(), (std::pair<int, int>{1025, -1}));
    analysis.Tables.PidKind[0x1200] = stream::PidKindPmt;
    // 04608 is 0x1200 in decimal. The state keeps the PID that was chosen, while the demultiplexer
    // is given -1 in its place.
    a->setText("04608");
    selection->mskPidChange();
    EXPECT_EQ(graph.pids.back(), (std::pair<int, int>{1025, -1}));
    EXPECT_EQ(state.GraphAudioPid, 0x1200);

    // Without a graph the fields are taken but nothing is remapped.
    graph.failBuilds = true;
    selection->ChoixCodecVideo->SetItemIndex(1);
    const size_t remaps = graph.pids.size();
    a->setText("01026");
    selection->mskPidChange();
    EXPECT_EQ(state.SelectedAudioPid, 1026);
    EXPECT_EQ(graph.pids.size(), remaps);
}

TEST_F(Window, TheAnalysisTimerFollowsTheReadersRequests)
{
    list->SetAnalysisTimer(true);
    EXPECT_TRUE(list->TmrAnalyseDVB->isActive());
    EXPECT_EQ(list->TmrAnalyseDVB->interval(), 250);
    list->SetAnalysisTimer(false);
    EXPECT_FALSE(list->TmrAnalyseDVB->isActive());
}

TEST_F(Window, SwitchingTheAutomaticModeOnStartsAFreshAnalysis)
{
    StartUp();
    // Blocks, a log line, the stream flag and a count of tries are put in place first, so that the
    // empty values below show a clearing and not a fresh fixture.
    Capture(TwoProgrammes());
    list->Memo2Add("old line");
    state.TsPresent = true;
    list->AnalysisTries = 5;
    list->BasculeAutoPID();
    EXPECT_EQ(list->AutoPIDbtn->Tag(), 1);
    EXPECT_TRUE(state.AnalysisCaptureOn);
    EXPECT_FALSE(state.TsPresent);
    EXPECT_EQ(list->AnalysisTries, 0);
    EXPECT_EQ(analysis.Buffer.AnalysisBlockCount(), 0);
    // Start-up left this at 1, so switching the mode on has withdrawn the request.
    EXPECT_EQ(analysis.AnalysisResetRequest.load(), 0);
    EXPECT_TRUE(Memo2().empty());
    EXPECT_EQ(state.VideoCodecName, "");
    EXPECT_FALSE(selection->GetInfoIni->isEnabled());
    EXPECT_EQ(video->Caption(), "No Video or bad codec/PID");

    list->BasculeAutoPID();
    EXPECT_FALSE(state.AnalysisCaptureOn);
    EXPECT_TRUE(selection->GetInfoIni->isEnabled());

    french = true;
    list->StartupAutoPid("yes");
    EXPECT_EQ(video->Caption(), QString::fromUtf8("Pas de vidéo ou mauvais PID/codec"));
    list->StartupAutoPid("no");
    EXPECT_EQ(list->AutoPIDbtn->Tag(), 0);
}

TEST_F(Window, WithoutAStreamATickEmptiesTheCapture)
{
    AutoModeOnWithStream();
    // The helper has just reported a stream; this takes it back. The tick then drops the blocks
    // without counting a try or writing a line, so waiting for a signal does not use up the tries.
    list->LedGetTSthreadON->SetTag(0);
    Capture(TwoProgrammes());
    list->AnalyseDVBTimer();
    EXPECT_EQ(analysis.Buffer.AnalysisBlockCount(), 0);
    EXPECT_EQ(list->AnalysisTries, 0);
    EXPECT_TRUE(Memo2().empty());
}

TEST_F(Window, TwentyTwoUnfinishedTicksEndTheAutomaticMode)
{
    StartUp();
    AutoModeOnWithStream();
    list->SetAnalysisTimer(true);
    // Null packets alone: there is data to read but no table in it, so each tick counts as an
    // unfinished try.
    Capture({});
    for (int tick = 0; tick < 22; ++tick)
        list->AnalyseDVBTimer();
    // The 22nd tick writes the closing line instead of another wait, hence 21 waits and 22 lines
    // in all.
    Lines expected(21, "waiting for PAT or PMT ....");
    expected.push_back("We don't have found all programs");
    EXPECT_EQ(Memo2(), expected);
    EXPECT_EQ(list->AutoPIDbtn->Tag(), 0);
    EXPECT_FALSE(state.AnalysisCaptureOn);
    EXPECT_FALSE(list->TmrAnalyseDVB->isActive());
    EXPECT_TRUE(selection->GetInfoIni->isEnabled());
}

TEST_F(Window, AResetRequestStartsTheNextTickFromEmptyTables)
{
    AutoModeOnWithStream();
    // A whole multiplex is waiting, but the reset request is taken before the tables are read: the
    // tick drops these blocks and reports that it is still waiting.
    Capture(TwoProgrammes());
    analysis.Tables.SdtWanted = 0;
    analysis.AnalysisResetRequest = 1;
    list->txtPacketCount->setText("77");
    list->AnalyseDVBTimer();
    EXPECT_EQ(analysis.AnalysisResetRequest.load(), 0);
    EXPECT_EQ(analysis.Buffer.AnalysisBlockCount(), 0);
    EXPECT_EQ(analysis.Tables.SdtWanted, 1); // the new multiplex's names are wanted
    EXPECT_EQ(list->txtPacketCount->text(), "0");
    EXPECT_EQ(Memo2(), Lines{"waiting for PAT or PMT ...."});
}

TEST_F(Window, AFinishedListFillsTheButtonsAndPlaysProgrammeOne)
{
    StartUp();
    AutoModeOnWithStream();
    list->SetAnalysisTimer(true);
    Capture(TwoProgrammes());
    graph.builds.clear();
    graph.pids.clear();
    list->AnalyseDVBTimer();

    const Lines memo2 = Memo2();
    ASSERT_FALSE(memo2.empty());
    EXPECT_EQ(memo2[0], "number of programs found: 2");
    EXPECT_EQ(memo2[2], "Program1: Camera One");
    EXPECT_NE(std::find(memo2.begin(), memo2.end(), "*** No Audio ***"), memo2.end());
    EXPECT_EQ(analysis.AnalysisDone.load(), 1);
    EXPECT_EQ(analysis.Tables.LastPmtPid, 0x1300);

    const auto& b = selection->ProgramButtons;
    EXPECT_EQ(b[0]->Caption(), "Camera One");
    EXPECT_EQ(b[1]->Caption(), "Camera Two");
    // The shade follows the video codec, green for H264 and blue for Mpeg2, as with the
    // configuration's rows at start-up.
    EXPECT_EQ(b[0]->EndColor(), widgets::clMoneyGreen);
    EXPECT_EQ(b[1]->EndColor(), widgets::clSkyBlue);
    // Buttons beyond the two programmes are enabled as well, which is why SetProgramClick has to
    // cope with an empty row.
    for (const auto* button : b)
        EXPECT_TRUE(button->isEnabled());
    // For the programme without sound the audio column holds 4864, which is 0x1300, its map
    // table's PID, and the audio codec is empty. A click must turn that PID into -1.
    EXPECT_EQ(state.ProgramTable[1], (std::array<std::string, 6>{"Camera Two", "1281", "4864", "Mpeg2", "", "Relay South"}));

    // Programme 1 plays: one rebuild for its codecs, its PIDs mapped; the mode is off again.
    EXPECT_EQ(graph.builds, Lines{"decod H264AAC.grf"});
    EXPECT_EQ(graph.pids.back(), (std::pair<int, int>{1025, 1026}));
    EXPECT_EQ(selection->ProgramRcvTxt->text(), "Camera One");
    EXPECT_EQ(selection->ProviderTxt->text(), "Relay North");
    EXPECT_EQ(list->AutoPIDbtn->Tag(), 0);
    EXPECT_FALSE(state.AnalysisCaptureOn);
    EXPECT_FALSE(list->TmrAnalyseDVB->isActive());

    // Programme 2 has no sound: its map table's PID is never handed over as audio.
    graph.pids.clear();
    selection->SetProgramClick(2);
    EXPECT_EQ(graph.builds.back(), "decod Mpeg2MPA.grf");
    EXPECT_EQ(graph.pids.back(), (std::pair<int, int>{1281, -1}));

    // The same multiplex analysed again while programme 1 plays: nothing is rebuilt, but the buttons
    // of the new list are offered.
    selection->SetProgram1Click();
    // Disabled by hand so that the last check shows the analysis enabling them again.
    for (auto* button : b)
        button->setEnabled(false);
    const size_t builds = graph.builds.size();
    AutoModeOnWithStream();
    Capture(TwoProgrammes());
    list->AnalyseDVBTimer();
    EXPECT_EQ(Memo2()[0], "number of programs found: 2");
    EXPECT_EQ(graph.builds.size(), builds);
    for (const auto* button : b)
        EXPECT_TRUE(button->isEnabled());
}

TEST_F(Window, TheListWaitsForEveryProgrammeOfTheAssociationTable)
{
    using namespace stream::test;
    AutoModeOnWithStream();
    // The service description is complete, but programme 20's map table has not come yet.
    Capture(Join({Packetise(0, Pat({{10, 0x1200}, {20, 0x1300}})),
                  Packetise(0x1200, Pmt(10, 0x401, {{0x1B, 0x401}, {0x0F, 0x402}})),
                  Packetise(0x11, Sdt({{10, ServiceDescriptor(0x19, "Relay North", "Camera One")},
                                       {20, ServiceDescriptor(0x01, "Relay South", "Camera Two")}}))}));
    list->AnalyseDVBTimer();
    EXPECT_EQ(Memo2(), Lines{"waiting for PAT or PMT ...."});
    // The tables read by the first tick are kept, so the missing map table alone completes the
    // list.
    Capture(Packetise(0x1300, Pmt(20, 0x501, {{0x02, 0x501}})));
    list->AnalyseDVBTimer();
    EXPECT_EQ(Memo2()[1], "number of programs found: 2");
}

TEST_F(Window, NoLockNoAnalysis)
{
    AutoModeOnWithStream();
    // Everything the list needs is captured below, so the missing lock is the sole reason for the
    // empty tables; the tick writes the same waiting line as for incomplete tables.
    viterbiTag = 0;
    Capture(TwoProgrammes());
    list->AnalyseDVBTimer();
    EXPECT_EQ(analysis.Tables.ProgramCount(), 0);
    EXPECT_EQ(Memo2(), Lines{"waiting for PAT or PMT ...."});
}

} // namespace
} // namespace ondrel::testing
