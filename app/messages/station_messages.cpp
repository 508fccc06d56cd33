/*
 * Takes configuration messages from a multicast group, shows them in a memo and applies them to
 * the receiver's controls. A datagram is checked for length, split into fields and, if it is a
 * Global message, stored in the shared receiver state with a pending flag. The Apply button, or
 * the timer while "auto" is checked, then hands the stored fields to ConfigureGlobalStation and
 * clears the flag. There is room for one waiting message, so a newer one replaces it. Nothing
 * arrives until SetUDPClientmulticast has started the listener.
 */
#include "app/messages/station_messages.h"

#include "app/messages/global_station.h"

#include "stream/reader/stream_outputs.h"
#include "widgets/check_box.h"
#include "widgets/grad_btn.h"
#include "widgets/memo.h"

#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace ondrel::app {

namespace {

// ONDREL_NETWORK=loopback (the tests and the demo): the listener stays on this machine.
bool LoopbackNetworkOnly()
{
    // getenv gives null when the variable is unset, so the null test must come before the
    // string_view is built. The match is exact.
    const char* network = std::getenv("ONDREL_NETWORK");
    return network && std::string_view(network) == "loopback";
}

// A string_view need not end in a zero byte, so the length is passed along.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

} // namespace

StationMessages::StationMessages(receiver::ReceiverState& state, QWidget* panel, StationView station,
                                 StationMessagesView view)
    : state_(state), station_(std::move(station)), view_(std::move(view))
{
    // Replaces whatever memoStation hook the caller supplied. Lines written while a message is
    // applied thus pass through MemoStationAdd, which keeps the line count and droppedLineLast_ in
    // step with the memo.
    station_.memoStation = [this](const std::string& line) { MemoStationAdd(line); };

    // Qt's parent links own these objects: the panel owns Box, Box owns its controls, and the
    // timer belongs to this object. The member pointers are not deleted by hand.
    Box = new QWidget(panel);
    Box->setObjectName("StationMessagesBox");
    Box->resize(180, 130);
    MemoStation = new widgets::TzcMemo(Box);
    MemoStation->setObjectName("MemoStation");
    MemoStation->SetFrameStyle(widgets::zcetAlwaysFlatThickFrame);
    MemoStation->SetScrollBars(widgets::ssVertical);
    MemoStation->setGeometry(0, 0, 180, 78);
    MemoStation->setReadOnly(true);
    // At the limit Qt removes the oldest lines from the top as new ones are added, so the count
    // shown stays at 1100.
    MemoStation->setMaximumBlockCount(MemoStationMaxLines);
    NblignesStation = new QLabel(QStringLiteral("0"), Box);
    NblignesStation->setObjectName("NblignesStation");
    NblignesStation->setGeometry(0, 85, 34, 16);
    ConfigStationBtn = new widgets::TzGradBtn(Box);
    ConfigStationBtn->setObjectName("ConfigStationBtn");
    ConfigStationBtn->SetCaption(QStringLiteral("Apply"));
    ConfigStationBtn->setGeometry(38, 82, 60, 22);
    ConfigStationBtn->OnClick = [this](QWidget*) { ConfigStationBtnClick(); };
    AutoMsgConfigChk = new widgets::TzcCheckBox(Box);
    AutoMsgConfigChk->setObjectName("AutoMsgConfigChk");
    AutoMsgConfigChk->SetCaption(QStringLiteral("auto"));
    AutoMsgConfigChk->SetFrameStyle(widgets::zcbtNormal);
    AutoMsgConfigChk->setGeometry(104, 82, 76, 22);
    MulticastGroupTxt = new QLabel(Box);
    MulticastGroupTxt->setObjectName("MulticastGroupTxt");
    MulticastGroupTxt->setGeometry(0, 110, 180, 16);

    TimerSendMessage = new QTimer(this);
    TimerSendMessage->setObjectName("TimerSendMessage");
    TimerSendMessage->setInterval(ApplyIntervalMs);
    connect(TimerSendMessage, &QTimer::timeout, this, [this] { TimerSendMessageTimer(); });
    IdIPMCastClient1 = new MulticastListener(
        [this](std::string_view bytes, size_t length) { IdIPMCastClient1IPMCastRead(bytes, length); },
        [this] { CountDroppedDatagram(DroppedKind::NotForGroup); }, this);
}

void StationMessages::Memo(const std::string& line)
{
    if (view_.memo)
        view_.memo(line);
}

void StationMessages::SetUDPClientmulticast(const std::vector<std::string>& localAddresses)
{
    // Only the first address is looked at: a list that starts with the loopback address gives no
    // listener even if others follow. A listener that already runs is left alone by this return.
    if (localAddresses.empty() || localAddresses.front() == "127.0.0.1") {
        Memo(std::string(ListenerNoInterface));
        return;
    }
    IdIPMCastClient1->Stop();
    const auto setting = [this](const char* key, const char* fallback) {
        return state_.ConfigSettings.get(key).value_or(fallback);
    };
    std::string interfaceAddress = setting("TS_LocalIP", "0.0.0.0");
    // A configured address that is already a loopback one is kept; any other is replaced.
    if (LoopbackNetworkOnly() && !stream::IsLoopbackAddress(interfaceAddress))
        interfaceAddress = "127.0.0.1";
    const std::string group = setting("Conf_AddrUDP", "231.0.0.1");
    const std::string portText = setting("Conf_Port", "5678");
    // A port that is not a number gives no listener: one on another port would wait for nobody.
    const std::optional<uint16_t> port = stream::PortNumberFromText(portText);
    // Prepared for an unreadable port: the || below then skips Start and this text is logged.
    // Start receives the same string for its own error.
    std::string error = "Conf_Port is not a port number: " + portText;
    if (!port || !IdIPMCastClient1->Start(group, *port, interfaceAddress, error)) {
        Memo("Config_Messages listener: " + error);
        Memo(std::string(ListenerNoSocket));
        return;
    }
    Memo(std::string(ListenerInterfaceLine) + interfaceAddress);
    // Set only after a successful start, since the line that counts datagrams not sent to the
    // group quotes this name.
    group_ = group;
    MulticastGroupTxt->setText(Q(group + ":" + std::to_string(*port)));
    Memo(std::string(ListenerSetOk));
}

void StationMessages::IdIPMCastClient1IPMCastRead(std::string_view bytes, size_t length)
{
    // The test uses the real length, because `bytes` may hold only the start of a long datagram.
    // 512 bytes pass, 513 are dropped.
    if (length > MaxDatagramBytes) {
        CountDroppedDatagram(DroppedKind::TooLong);
        return;
    }
    const MessageFields fields = SplitConfigMessage(DatagramText(bytes), ',');
    // The select mode is "blind" whenever the listener runs: only a Global message is shown and applied.
    if (fields[0] != GlobalMarker)
        return;
    // Must come before the lines below: a change of mode can empty the station memo, which would
    // wipe out the message just shown.
    if (view_.selectBlindMode)
        view_.selectBlindMode();
    state_.ConfigMessageFields = fields;
    // Shows eleven lines, the marker and the ten fields after it. Later fields are stored and
    // applied but not shown.
    for (size_t i = 0; i <= 10; ++i)
        MemoStationAdd(fields[i]);
    state_.ConfigMessagePending = true;
    // A running timer is left to tick: restarting it would keep messages under 500 ms apart from ever
    // being applied.
    if (!TimerSendMessage->isActive())
        TimerSendMessage->start();
}

void StationMessages::ConfigStationBtnClick()
{
    // Makes a second click harmless: a message is applied once, then the flag is down until the
    // next one arrives.
    if (!state_.ConfigMessagePending)
        return;
    // A copy: the handlers the message runs may clear the field store.
    const MessageFields fields = state_.ConfigMessageFields;
    ConfigureGlobalStation(fields, station_);
    state_.ConfigMessagePending = false;
    TimerSendMessage->stop();
}

void StationMessages::TimerSendMessageTimer()
{
    // While "auto" is off the timer goes on ticking without effect, so checking the box later
    // applies the waiting message at the next tick. If messages arrive at 0, 300 and 450 ms, the
    // tick at 500 ms applies the third alone.
    if (AutoMsgConfigChk->Checked())
        ConfigStationBtnClick();
}

void StationMessages::Stop()
{
    IdIPMCastClient1->Stop();
    TimerSendMessage->stop();
}

void StationMessages::MemoStationAdd(const std::string& line)
{
    MemoStation->appendPlainText(Q(line));
    // The memo no longer ends with a dropped-datagram line, so the next drop must start a new line
    // instead of overwriting this one.
    droppedLineLast_ = DroppedKind::None;
    ShowLineCount();
}

void StationMessages::CountDroppedDatagram(DroppedKind kind)
{
    QString line;
    if (kind == DroppedKind::TooLong) {
        ++droppedDatagrams_;
        line = QStringLiteral("datagrams longer than %1 bytes dropped: %2")
                   .arg(MaxDatagramBytes)
                   .arg(qulonglong(droppedDatagrams_));
    } else {
        ++notForGroupDatagrams_;
        line = QStringLiteral("datagrams not sent to the group %1 dropped: %2")
                   .arg(Q(group_))
                   .arg(qulonglong(notForGroupDatagrams_));
    }
    // Keeps a burst of drops from pushing the messages out of the memo. Two overlong datagrams in
    // a row give one line ending in 2; a datagram not sent to the group then adds its own line,
    // and another overlong one adds a new line ending in 3, as the totals are not reset.
    if (droppedLineLast_ == kind) {
        // The cursor starts at the beginning of the last line and selects to its end, so
        // insertText replaces the text and the number of lines stays the same.
        QTextCursor cursor(MemoStation->document()->lastBlock());
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(line);
    } else {
        MemoStation->appendPlainText(line);
        droppedLineLast_ = kind;
    }
    ShowLineCount();
}

void StationMessages::ClearMemoStation()
{
    MemoStation->clear();
    // Only the memo's state is reset; the totals of dropped datagrams carry on.
    droppedLineLast_ = DroppedKind::None;
    ShowLineCount();
}

void StationMessages::ShowLineCount()
{
    // An empty Qt document still has one block, so blockCount alone would show 1 for an empty
    // memo.
    const int lines = MemoStation->document()->isEmpty() ? 0 : MemoStation->document()->blockCount();
    NblignesStation->setText(QString::number(lines));
}

std::vector<std::string> StationMessages::MemoStationLines() const
{
    std::vector<std::string> lines;
    // Without this test an empty memo would return one empty string, for the same reason as in
    // ShowLineCount.
    if (MemoStation->document()->isEmpty())
        return lines;
    for (QTextBlock block = MemoStation->document()->firstBlock(); block.isValid(); block = block.next())
        lines.push_back(block.text().toStdString());
    return lines;
}

} // namespace ondrel::app
