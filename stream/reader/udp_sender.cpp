#include "stream/reader/udp_sender.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace ondrel::stream {

namespace {

std::string ErrorText(int error) { return std::error_code(error, std::generic_category()).message(); }

bool IsMulticast(const in_addr& a) { return (ntohl(a.s_addr) & 0xF0000000u) == 0xE0000000u; }

} // namespace

bool ResolveIpv4(const std::string& host, in_addr& address)
{
    if (host.empty())
        return false;
    if (inet_pton(AF_INET, host.c_str(), &address) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

UdpSender::~UdpSender() { Disconnect(); }

bool UdpSender::Connect(const std::string& host, uint16_t port, const std::string& bindAddress, std::string& error)
{
    Disconnect();
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(port);
    if (!ResolveIpv4(host, destination.sin_addr)) {
        error = "unknown host " + host;
        return false;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (inet_pton(AF_INET, bindAddress.c_str(), &local.sin_addr) != 1) {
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

    std::lock_guard lock(mutex_);
    fd_ = fd;
    destination_ = destination;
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

void UdpSender::Send(const uint8_t* data, size_t n)
{
    std::lock_guard lock(mutex_);
    if (fd_ < 0)
        return;
    const ssize_t r = ::sendto(fd_, data, n, MSG_DONTWAIT | MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&destination_), sizeof destination_);
    if (r == static_cast<ssize_t>(n))
        sent_.fetch_add(1, std::memory_order_relaxed);
    else
        refused_.fetch_add(1, std::memory_order_relaxed);
}

} // namespace ondrel::stream
