/*
 * Receives the UDP datagrams of one multicast group and passes them to a handler from the event
 * loop. Start checks the addresses, prepares a non-blocking socket and puts it in `fd_` only when
 * each step has succeeded; a notifier then calls ReadPending when data waits. ReadPending takes a
 * bounded number of datagrams and has SentToGroup compare their destination with `group_`. A
 * handler may call Stop, since the loop tests `fd_` again before the next receive.
 */
#include "app/messages/multicast_listener.h"

#include "stream/reader/udp_sender.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace ondrel::app {

namespace {

std::string ErrorText(const char* what)
{
    return std::string(what) + ": " + std::error_code(errno, std::generic_category()).message();
}

// Multicast addresses begin with the bits 1110, a first byte of 224 to 239; ntohl brings that byte
// to the top for the mask.
bool IsMulticastGroup(const in_addr& a) { return (ntohl(a.s_addr) & 0xF0000000u) == 0xE0000000u; }

} // namespace

MulticastListener::MulticastListener(DatagramHandler handler, std::function<void()> notForGroup, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), notForGroup_(std::move(notForGroup))
{
}

MulticastListener::~MulticastListener() { Stop(); }

void MulticastListener::Stop()
{
    if (notifier_) {
        // Disabled first so that it does not watch a closed descriptor, and deleted later because
        // Stop may run inside its own signal.
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool MulticastListener::Start(const std::string& group, uint16_t port, const std::string& interfaceAddress,
                              std::string& error)
{
    Stop();
    ip_mreq membership{};
    if (!stream::ParseIpv4(group, membership.imr_multiaddr) || !IsMulticastGroup(membership.imr_multiaddr)) {
        error = "not a multicast group: " + group;
        return false;
    }
    if (!stream::ParseIpv4(interfaceAddress, membership.imr_interface)) {
        error = "not an IPv4 address: " + interfaceAddress;
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = ErrorText("socket");
        return false;
    }
    auto fail = [&](const char* what) {
        // The text is built before the close, which could overwrite errno.
        error = ErrorText(what);
        ::close(fd);
        return false;
    };
    const int on = 1, off = 0;
    // Has to be set before the bind, which is where the system checks whether the port may be
    // shared.
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        return fail("address reuse");
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return fail("bind");
    // Linux has this on by default, and the socket would then also receive groups joined by other
    // sockets.
    if (::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off) != 0)
        return fail("own groups only");
    // Without this no destination address comes with a datagram, and SentToGroup would refuse each
    // one.
    if (::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0)
        return fail("destination addresses");
    if (::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0)
        return fail("join");
    fd_ = fd;
    group_ = membership.imr_multiaddr;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadPending(); });
    return true;
}

void MulticastListener::ReadPending()
{
    std::array<char, ReceiveBufferBytes> buffer;
    // Room for one in_pktinfo, aligned because the CMSG macros read a cmsghdr in place.
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(in_pktinfo))> control;
    for (int n = 0; n < DatagramsPerTurn && fd_ >= 0; ++n) {
        iovec part{buffer.data(), buffer.size()};
        // Filled in afresh for each receive, since recvmsg overwrites the control length with the
        // amount it used.
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        // MSG_TRUNC: the datagram's real length, also when it did not fit.
        const ssize_t length = ::recvmsg(fd_, &message, MSG_TRUNC);
        if (length < 0)
            return; // nothing more waits (or the socket failed: its notifier tells again)
        if (!SentToGroup(message)) {
            if (notForGroup_)
                notForGroup_();
            continue;
        }
        // A datagram of 700 bytes gives a length of 700 with 512 in the buffer; the handler gets
        // both figures and can tell that the text was cut.
        const size_t got = std::min(size_t(length), buffer.size());
        handler_(std::string_view(buffer.data(), got), size_t(length));
    }
}

bool MulticastListener::SentToGroup(msghdr& message) const
{
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO)
            continue;
        in_pktinfo info;
        // Copied out because the data behind the header need not be aligned for an in_pktinfo.
        std::memcpy(&info, CMSG_DATA(c), sizeof info);
        return info.ipi_addr.s_addr == group_.s_addr;
    }
    return false; // no destination given: not known to be the group's
}

} // namespace ondrel::app
