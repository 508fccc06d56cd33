#pragma once
// The listener of the configuration messages: a UDP socket joined to a multicast group, read on the main
// thread whenever datagrams wait. Linux gives no multicast to a socket bound to a unicast address, so the
// socket is bound to the port on every address (with address reuse, so other programs may listen too)
// and the group is joined on the interface of the local address given. The system then hands it the
// group's datagrams that arrive on that interface only (never those of groups other sockets of the
// machine joined, nor the group's on other interfaces), but also every datagram sent straight to the port
// of one of the machine's addresses: the listener reads each datagram's destination address and takes
// only those sent to the group; the others are dropped and reported.
#include <QObject>

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QSocketNotifier;
struct msghdr;

namespace ondrel::app {

class MulticastListener final : public QObject {
    Q_OBJECT
public:
    // A datagram: its first bytes (at most ReceiveBufferBytes) and its real length.
    using DatagramHandler = std::function<void(std::string_view bytes, size_t length)>;
    static constexpr size_t ReceiveBufferBytes = 512;
    // Datagrams handled per turn of the event loop: a flood costs the window one bounded slice per turn,
    // and what the socket's buffer cannot hold meanwhile the system drops.
    static constexpr int DatagramsPerTurn = 32;

    // `handler` takes the datagrams sent to the group; `notForGroup` is told of each other one, dropped.
    MulticastListener(DatagramHandler handler, std::function<void()> notForGroup, QObject* parent = nullptr);
    ~MulticastListener() override;
    MulticastListener(const MulticastListener&) = delete;
    MulticastListener& operator=(const MulticastListener&) = delete;

    // Stops a running listener, then listens on `port` for `group` joined on the interface of
    // `interfaceAddress` (numeric IPv4 addresses; no name is looked up). False, with the reason in `error`,
    // when the socket cannot be made, bound or joined; nothing listens then.
    bool Start(const std::string& group, uint16_t port, const std::string& interfaceAddress, std::string& error);
    void Stop();
    bool Running() const { return fd_ >= 0; }

    // Handles the datagrams waiting now, at most DatagramsPerTurn (the event loop calls it).
    void ReadPending();

private:
    // Whether a received datagram's destination address (its IP_PKTINFO) is the group.
    bool SentToGroup(msghdr& message) const;

    DatagramHandler handler_;
    std::function<void()> notForGroup_;
    int fd_ = -1;
    in_addr group_{};
    QSocketNotifier* notifier_ = nullptr; // a child: it may go while it signals

};

} // namespace ondrel::app
