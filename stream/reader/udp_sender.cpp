/*
 * Connect builds a configured datagram socket in local variables and publishes it under the mutex,
 * so Send on the reader's thread sees either a whole connection or none. Send passes each result
 * through ClassifySend, whose refusing state turns single errors into the start and end of a
 * refusal run. The latest refusal's error is kept for TakeFirstRefusalLine, which words it once
 * per connection. Disconnect closes under the same mutex, so the descriptor cannot vanish in the
 * middle of a send.
 */
#include "stream/reader/udp_sender.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace ondrel::stream {

namespace {

std::string ErrorText(int error) { return std::error_code(error, std::generic_category()).message(); }

bool IsMulticast(const in_addr& a) { return (ntohl(a.s_addr) & 0xF0000000u) == 0xE0000000u; }

} // namespace

bool ParseIpv4(const std::string& text, in_addr& address)
{
    return !text.empty() && inet_pton(AF_INET, text.c_str(), &address) == 1;
}

UdpSendOutcome ClassifySend(bool sent, int error, bool& refusing)
{
    if (sent) {
        const bool was = refusing;
        refusing = false;
        return was ? UdpSendOutcome::Resumed : UdpSendOutcome::Sent;
    }
    // A full send buffer (or queue) only loses this datagram: the next ones may leave.
    if (error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS || error == EINTR)
        return UdpSendOutcome::Dropped;
    // A dropped datagram leaves the state alone: ENETUNREACH, EAGAIN, ENETUNREACH and then a
    // success give Refused, Dropped, StillRefused, Resumed.
    const bool was = refusing;
    refusing = true;
    return was ? UdpSendOutcome::StillRefused : UdpSendOutcome::Refused;
}

UdpSender::~UdpSender() { Disconnect(); }

bool UdpSender::Connect(const std::string& host, uint16_t port, const std::string& bindAddress, std::string& error)
{
    // Closing first means that a Connect that fails leaves the sender disconnected, not still
    // aimed at the former destination.
    Disconnect();
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(port);
    if (!ParseIpv4(host, destination.sin_addr)) {
        error = "not a numeric IPv4 address: " + host;
        return false;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (!ParseIpv4(bindAddress, local.sin_addr)) {
        error = "not an IPv4 address: " + bindAddress;
        return false;
    }

    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        const int code = errno;
        error = ErrorText(code);
        return false;
    }
    auto fail = [&](const char* what) {
        // errno is saved first, because building the text or closing the socket may overwrite it.
        const int code = errno;
        error = std::string(what) + ": " + ErrorText(code);
        ::close(fd);
        return false;
    };
    const int sendBuffer = SendBufferBytes;
    // The system may grant less (its maximum); a smaller buffer only drops more under load.
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return fail("bind");
    if (IsMulticast(destination.sin_addr)) {
        const unsigned char ttl = MulticastTtl;
        if (::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0)
            return fail("multicast TTL");
        if (local.sin_addr.s_addr != htonl(INADDR_ANY) &&
            ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &local.sin_addr, sizeof local.sin_addr) != 0)
            return fail("multicast interface");
    }

    // All that can fail is done by now, so the lock covers plain assignments and hardly delays a
    // Send.
    std::lock_guard lock(mutex_);
    fd_ = fd;
    destination_ = destination;
    refusing_ = false;
    refusalReported_ = false;
    refusalError_ = 0;
    connected_.store(true, std::memory_order_release);
    return true;
}

void UdpSender::Disconnect()
{
    std::lock_guard lock(mutex_);
    connected_.store(false, std::memory_order_release);
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

UdpSendOutcome UdpSender::Send(const uint8_t* data, size_t n)
{
    std::lock_guard lock(mutex_);
    // Disconnect may come between a caller's look at Connected() and this lock; such a datagram
    // enters neither counter.
    if (fd_ < 0)
        return UdpSendOutcome::Dropped;
    const ssize_t r = ::sendto(fd_, data, n, MSG_DONTWAIT | MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&destination_), sizeof destination_);
    const bool sent = r == static_cast<ssize_t>(n);
    // errno means something only after a negative result, so a short count gets EMSGSIZE as its
    // error.
    const int error = sent ? 0 : r < 0 ? errno : EMSGSIZE;
    (sent ? sent_ : refused_).fetch_add(1, std::memory_order_relaxed);
    const UdpSendOutcome outcome = ClassifySend(sent, error, refusing_);
    if (outcome == UdpSendOutcome::Refused || outcome == UdpSendOutcome::StillRefused)
        refusalError_ = error;
    return outcome;
}

std::string UdpSender::TakeFirstRefusalLine()
{
    std::lock_guard lock(mutex_);
    // The error is zero until something is refused, and only Connect clears the reported flag, so
    // a later refusal after a resumption stays silent.
    if (refusalReported_ || refusalError_ == 0)
        return {};
    refusalReported_ = true;
    char port[8];
    std::snprintf(port, sizeof port, "%u", unsigned(ntohs(destination_.sin_port)));
    char host[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &destination_.sin_addr, host, sizeof host);
    return std::string("UDP output: datagrams to ") + host + ":" + port + " refused (" + ErrorText(refusalError_) +
           "), nothing leaves";
}

} // namespace ondrel::stream
