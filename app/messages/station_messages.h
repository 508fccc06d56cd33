#pragma once
// The configuration messages on the settings panel: the multicast listener, the station memo that shows
// each accepted message, its line count, "Apply", the "auto" box and the half-second timer that applies a
// waiting message by itself while "auto" is checked.
//
// Only "[GlobalMsg]" messages sent to the group are taken: any other datagram (one sent straight to the
// port, a "[SoloMsg]" or "[CompletMsg]", which the select mode "blind" never takes, or any other text)
// changes nothing. The format carries no identity, so a message is taken from any sender on the group.
// Input is bounded: a datagram longer than 512 bytes is dropped whole and counted, as is one not sent to
// the group, a message keeps at most 37 fields, and the memo keeps its last 1,100 lines. Main thread only.
#include "app/messages/config_message.h"
#include "app/messages/multicast_listener.h"
#include "app/messages/station_view.h"

#include "receiver/receiver_state.h"

#include <QObject>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QTimer;
class QWidget;

namespace ondrel::widgets {
class TzcCheckBox;
class TzcMemo;
class TzGradBtn;
} // namespace ondrel::widgets

namespace ondrel::app {

// Status lines of the listener's set-up, in the log memo.
inline constexpr std::string_view ListenerSetOk = " Config_Messages UDP RX Multicast set OK";
inline constexpr std::string_view ListenerNoSocket = "no Socket, Config_Messages UDP RX Multicast is Impossible!";
inline constexpr std::string_view ListenerNoInterface = "No Config_Messages IP Interface found!";
inline constexpr std::string_view ListenerInterfaceLine = "Interface address used by UDP Client: ";
inline constexpr std::string_view MessageAppliedLine = "***  message applied  ***";

struct StationMessagesView {
    std::function<void(const std::string&)> memo; // one line to Memo1
    std::function<void()> selectBlindMode;        // Select2ModRg item 0 (its handler runs when that changes it)
};

class StationMessages final : public QObject {
    Q_OBJECT
public:
    static constexpr int MemoStationMaxLines = 1100; // the last 100 messages of 11 lines
    static constexpr int ApplyIntervalMs = 500;

    // The controls are made in `Box` on `panel`; the window places it. `station` reaches the controls a
    // message writes (its station memo is this object's).
    StationMessages(receiver::ReceiverState& state, QWidget* panel, StationView station, StationMessagesView view);
    StationMessages(const StationMessages&) = delete;
    StationMessages& operator=(const StationMessages&) = delete;

    // Sets up and starts the listener, once, after the UDP sender's set-up, which found `localAddresses`
    // and settled TS_LocalIP: group Conf_AddrUDP, port Conf_Port, joined on the interface of TS_LocalIP.
    // Nothing listens without a local address, or when the first one is 127.0.0.1. With the environment's
    // ONDREL_NETWORK=loopback the group is joined on 127.0.0.1 whatever TS_LocalIP says.
    void SetUDPClientmulticast(const std::vector<std::string>& localAddresses);
    // The listener's datagram: its first bytes and its real length.
    void IdIPMCastClient1IPMCastRead(std::string_view bytes, size_t length);
    // "Apply": applies the waiting message, if one waits.
    void ConfigStationBtnClick();
    // TimerSendMessage's tick: "Apply" while "auto" is checked.
    void TimerSendMessageTimer();

    // Shut-down: the listener closed and the timer off; nothing is received or applied afterwards.
    void Stop();

    // The station memo emptied (the select mode's change).
    void ClearMemoStation();
    std::vector<std::string> MemoStationLines() const;
    // Datagrams dropped for their length.
    size_t DroppedDatagrams() const { return droppedDatagrams_; }
    // Datagrams dropped because they were not sent to the group (sent straight to the port).
    size_t NotForGroupDatagrams() const { return notForGroupDatagrams_; }
    const StationView& Station() const { return station_; }

    QWidget* Box = nullptr;
    widgets::TzcMemo* MemoStation = nullptr;
    QLabel* NblignesStation = nullptr;           // the memo's line count
    widgets::TzGradBtn* ConfigStationBtn = nullptr; // "Apply"
    widgets::TzcCheckBox* AutoMsgConfigChk = nullptr; // "auto"
    QLabel* MulticastGroupTxt = nullptr;         // group:port
    QTimer* TimerSendMessage = nullptr;          // 500 ms, off at start
    MulticastListener* IdIPMCastClient1 = nullptr;

    // The hooks it was handed, for the completeness check after wiring.
    const StationMessagesView& View() const { return view_; }

private:
    void MemoStationAdd(const std::string& line);
    void ShowLineCount();
    // Datagrams dropped for their length, or because they were not sent to the group.
    enum class DroppedKind { None, TooLong, NotForGroup };
    // One line counts the dropped datagrams of a kind; it is rewritten while nothing else was added after it.
    void CountDroppedDatagram(DroppedKind kind);
    void Memo(const std::string& line);

    receiver::ReceiverState& state_;
    StationView station_;
    StationMessagesView view_;
    std::string group_; // the group listened to
    size_t droppedDatagrams_ = 0;
    size_t notForGroupDatagrams_ = 0;
    DroppedKind droppedLineLast_ = DroppedKind::None; // the kind of dropped line the memo ends with
};

} // namespace ondrel::app
