#pragma once
// The UDP forwarder of the stream: one datagram per 1316-byte block to the configured host and port,
// from a socket bound on the chosen local address. For a multicast destination the outgoing interface is
// that address. Sending never blocks the reader: a datagram that does not fit the send buffer is dropped.
// Host and local address are numeric IPv4 addresses: no name is looked up (a lookup could hold the
// caller, the main thread, for many seconds).
#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace ondrel::stream {

// What became of one datagram.
enum class UdpSendOutcome {
    Sent,
    Dropped,      // no room in the system for now (a full send buffer): lost, nothing to report
    Refused,      // the system refused it, and nothing leaves any more: datagrams were leaving before
    StillRefused, // refused again
    Resumed,      // sent after refusals: datagrams leave again
};

// What a send means for the sender's run: `sent`, or the error the system answered. `refusing` is the
// run's state (the last datagram that was not merely dropped was refused) and is brought up to date.
UdpSendOutcome ClassifySend(bool sent, int error, bool& refusing);

class UdpSender {
public:
    // Hops a multicast datagram may travel.
    static constexpr int MulticastTtl = 16;
    // Socket send buffer asked for: room for a few hundred blocks.
    static constexpr int SendBufferBytes = 512 * 1024;

    UdpSender() = default;
    ~UdpSender();
    UdpSender(const UdpSender&) = delete;
    UdpSender& operator=(const UdpSender&) = delete;

    // Main thread: opens the socket bound on `bindAddress` (any port) and aims it at host:port. False with
    // the reason when the host or the local address is not a numeric IPv4 address or the socket cannot
    // be made. A new connection starts a new run: its first refusal is reported again.
    bool Connect(const std::string& host, uint16_t port, const std::string& bindAddress, std::string& error);
    // Main thread: closes the socket (after this nothing is sent).
    void Disconnect();
    bool Connected() const { return connected_.load(std::memory_order_acquire); }

    // Reader: sends one datagram.
    UdpSendOutcome Send(const uint8_t* data, size_t n);
    // Reader, after Send answered Refused: the memo line that reports the first refusal of this run, with
    // its reason; empty for later ones.
    std::string TakeFirstRefusalLine();

    // Datagrams handed to the system, and those it refused or dropped.
    uint64_t Sent() const { return sent_.load(std::memory_order_relaxed); }
    uint64_t Refused() const { return refused_.load(std::memory_order_relaxed); }

private:
    std::mutex mutex_; // the socket and the destination, between the reader and Connect/Disconnect
    int fd_ = -1;
    sockaddr_in destination_{};
    std::atomic<bool> connected_{false};
    std::atomic<uint64_t> sent_{0};
    std::atomic<uint64_t> refused_{0};
    // Under mutex_: the run's refusal state.
    bool refusing_ = false;
    bool refusalReported_ = false;
    int refusalError_ = 0;
};

// Reads a numeric IPv4 address (dotted quad). False for anything else, names included.
bool ParseIpv4(const std::string& text, in_addr& address);

} // namespace ondrel::stream
