#pragma once
// Multicast on the loopback interface only, for the tests of the configuration messages: a group and port
// of this test program's own (from its process id, so that programs running together do not hear each
// other), a sender that sends with IP_MULTICAST_IF 127.0.0.1, multicast loop on and a TTL of 0, so nothing
// leaves this machine, and a probe of whether the machine's loopback interface carries multicast at all.
// In the private network that scripts/test makes (ONDREL_PRIVATE_NETWORK=1) it always does, so there a
// test that finds it missing fails instead of skipping.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

namespace ondrel::testing {

inline constexpr int kWaitMs = 10'000; // a bound, not a pace

inline const std::string& TestGroup()
{
    static const std::string group = "239.255." + std::to_string((getpid() >> 8) & 0xFF) + "." +
                                     std::to_string(getpid() & 0xFF);
    return group;
}
inline uint16_t TestPort() { return uint16_t(20000 + getpid() % 30000); }

// Whether the tests run in the private network that scripts/test makes.
inline bool InPrivateNetwork()
{
    const char* value = std::getenv("ONDREL_PRIVATE_NETWORK");
    return value && std::string_view(value) == "1";
}

// Sends datagrams to the test port of `to` (the test group unless told otherwise), a group's through the
// interface of `via` (127.0.0.1 unless told otherwise; with a TTL of 0 they never leave this machine).
class LoopbackSender {
public:
    explicit LoopbackSender(const std::string& to = TestGroup(), const char* via = "127.0.0.1")
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        in_addr interface{};
        const unsigned char ttl = 0, loop = 1;
        ok_ = fd_ >= 0 && inet_pton(AF_INET, via, &interface) == 1 &&
              ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &interface, sizeof interface) == 0 &&
              ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) == 0 &&
              ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) == 0 &&
              inet_pton(AF_INET, to.c_str(), &to_.sin_addr) == 1;
        to_.sin_family = AF_INET;
        to_.sin_port = htons(TestPort());
    }
    // Whether the socket could be set up (the interface of `via` exists here).
    bool Ready() const { return ok_; }
    ~LoopbackSender()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Send(const std::string& bytes) const
    {
        return ok_ && ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to_),
                               sizeof to_) == ssize_t(bytes.size());
    }

private:
    int fd_ = -1;
    bool ok_ = false;
    sockaddr_in to_{};
};

// Whether a datagram sent to a group on the loopback interface comes back to a socket that joined it
// there; the reason when it does not.
inline bool LoopbackMulticastWorks(std::string& why)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(TestPort());
    ip_mreq membership{};
    inet_pton(AF_INET, TestGroup().c_str(), &membership.imr_multiaddr);
    membership.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    bool works = fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                 ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
                 ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) == 0;
    if (!works)
        why = "a group cannot be joined on 127.0.0.1";
    else if (!LoopbackSender().Send("probe"))
        why = "a datagram cannot be sent to a group through 127.0.0.1";
    else {
        pollfd p{fd, POLLIN, 0};
        works = ::poll(&p, 1, 2000) == 1;
        if (!works)
            why = "a datagram sent to a group through 127.0.0.1 does not come back";
    }
    if (fd >= 0)
        ::close(fd);
    if (!works && InPrivateNetwork())
        ADD_FAILURE() << "loopback multicast fails in the private network: " << why;
    return works;
}

// Runs the event loop until `done`, within kWaitMs.
inline bool PumpUntil(const std::function<bool()>& done)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < kWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace ondrel::testing
