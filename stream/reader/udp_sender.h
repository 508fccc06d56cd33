#pragma once
// The UDP forwarder of the stream: one datagram per 1316-byte block to the configured host and port,
// from a socket bound on the chosen local address. For a multicast destination the outgoing interface is
// that address. Sending never blocks the reader: a datagram that does not fit the send buffer is dropped.
#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace ondrel::stream {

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
    // the reason when the host or the local address cannot be used or the socket cannot be made.
    bool Connect(const std::string& host, uint16_t port, const std::string& bindAddress, std::string& error);
    // Main thread: closes the socket (after this nothing is sent).
    void Disconnect();
    bool Connected() const { return connected_.load(std::memory_order_acquire); }

    // Reader: sends one datagram. Errors are ignored.
    void Send(const uint8_t* data, size_t n);

    // Datagrams handed to the system, and those it refused.
    uint64_t Sent() const { return sent_.load(std::memory_order_relaxed); }
    uint64_t Refused() const { return refused_.load(std::memory_order_relaxed); }

private:
    std::mutex mutex_; // the socket and the destination, between the reader and Connect/Disconnect
    int fd_ = -1;
    sockaddr_in destination_{};
    std::atomic<bool> connected_{false};
    std::atomic<uint64_t> sent_{0};
    std::atomic<uint64_t> refused_{0};
};

// Resolves an IPv4 host (dotted quad or name). False when it cannot be resolved.
bool ResolveIpv4(const std::string& host, in_addr& address);

} // namespace ondrel::stream
