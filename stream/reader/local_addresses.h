#pragma once
// The machine's own IPv4 addresses, for the choice of the interface the stream is forwarded from.
#include <string>
#include <vector>

namespace ondrel::stream {

// The IPv4 addresses of the interfaces that are up, loopback left out, in the system's order, each once.
std::vector<std::string> LocalIpv4Addresses();

// The same count taken from the interface configuration list of the IP stack (a second opinion, for the
// log only).
int StackIpv4AddressCount();

} // namespace ondrel::stream
