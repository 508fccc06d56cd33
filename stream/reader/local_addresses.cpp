/*
 * Reads the machine's IPv4 addresses in two independent ways: a walk of the getifaddrs list, which
 * yields texts without duplicates, and a SIOCGIFCONF query on a short-lived socket, which yields
 * only a count. Both leave out loopback, and a failed query gives an empty list or 0.
 */
#include "stream/reader/local_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace ondrel::stream {

namespace {

bool IsLoopback(const in_addr& a) { return (ntohl(a.s_addr) >> 24) == 127; }

std::string Text(const in_addr& a)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

} // namespace

std::vector<std::string> LocalIpv4Addresses()
{
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must come before the
        // family is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        const in_addr a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr;
        if (IsLoopback(a))
            continue;
        std::string text = Text(a);
        if (std::find(addresses.begin(), addresses.end(), text) == addresses.end())
            addresses.push_back(std::move(text));
    }
    freeifaddrs(list);
    return addresses;
}

int StackIpv4AddressCount()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    std::vector<ifreq> entries(64);
    ifconf conf{};
    conf.ifc_len = static_cast<int>(entries.size() * sizeof(ifreq));
    conf.ifc_req = entries.data();
    int count = 0;
    if (::ioctl(fd, SIOCGIFCONF, &conf) == 0) {
        const size_t n = size_t(conf.ifc_len) / sizeof(ifreq);
        for (size_t k = 0; k < n; ++k) {
            if (entries[k].ifr_addr.sa_family != AF_INET)
                continue;
            const in_addr a = reinterpret_cast<const sockaddr_in*>(&entries[k].ifr_addr)->sin_addr;
            if (!IsLoopback(a))
                ++count;
        }
    }
    ::close(fd);
    return count;
}

} // namespace ondrel::stream
