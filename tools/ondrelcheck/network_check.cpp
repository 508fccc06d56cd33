/*
 * Lists the local addresses, tests whether UDP can be routed to a multicast group, and posts empty
 * reports to the configured service. The UDP test finishes inside the click, while the posts run
 * on worker_ and their outcome returns through a queued call to Finish. The uploading_ flag is set
 * and cleared on the main thread and admits one batch at a time; stopping_ is the atomic flag by
 * which the destructor tells the worker to stop.
 */
#include "network_check.h"

#include "empty_report.h"

#include "receiver/profile_reader.h"
#include "widgets/image_led.h"

#include <QPushButton>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ondrel::ondrelcheck {
namespace {

constexpr int Uploads = 4;
constexpr size_t MostAddresses = 255;

// A UDP socket bound to `interfaceAddress` (unless it is 0.0.0.0) and connected to host:port when
// `connectIt`. Connecting a UDP socket only chooses the route and the peer: nothing is sent. False, with
// the system's reason, when a step fails.
bool RouteUdp(const std::string& interfaceAddress, const char* host, uint16_t port, bool connectIt,
              std::string& reason)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    bool ok = true;
    if (interfaceAddress != "0.0.0.0") {
        // The port stays 0, so the system picks a free local port and the test cannot collide with
        // a program already using the stream's port.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ok = ::inet_pton(AF_INET, interfaceAddress.c_str(), &local.sin_addr) == 1 &&
             ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    }
    if (ok && connectIt) {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(port);
        ok = ::inet_pton(AF_INET, host, &peer.sin_addr) == 1 &&
             ::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0;
    }
    if (!ok)
        reason = errno ? std::strerror(errno) : "bad address";
    ::close(fd);
    return ok;
}

} // namespace

NetworkCheck::NetworkCheck(FrmMainControls& controls, const CheckIo& io, std::filesystem::path configFile,
                           LocalAddressList addresses, PosterFactory posters)
    : c_(controls), io_(io), configFile_(std::move(configFile)), addresses_(std::move(addresses)),
      posters_(std::move(posters))
{
}

NetworkCheck::~NetworkCheck()
{
    // The flag goes first so that the loop does not move on to another post after Cancel has ended
    // the current one. The join must come before the members go, because the worker uses stopping_
    // and context_.
    stopping_ = true;
    if (poster_)
        poster_->Cancel();
    if (worker_.joinable())
        worker_.join();
}

void NetworkCheck::TestNetworkBtnClick()
{
    Red(c_.LedWeb);
    Red(c_.LedUDP);
    io_.repaint();
    testUDP();
    io_.repaint();
    testXMLtoWeb();
    io_.repaint();
}

void NetworkCheck::testUDP()
{
    io_.memo(Rule('x', 70));
    io_.memo("------ IP and UDP detection ------");
    std::string interfaceAddress = "0.0.0.0";
    std::vector<std::string> addresses = addresses_ ? addresses_() : std::vector<std::string>{};
    if (addresses.size() > MostAddresses)
        addresses.resize(MostAddresses);
    for (size_t i = 0; i < addresses.size(); ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "IP n° %d = %s", static_cast<int>(i + 1), addresses[i].c_str());
        io_.memo(line);
    }
    // Only the first address is tried: with three found, the other two are logged but not bound.
    if (!addresses.empty())
        interfaceAddress = addresses.front();

    const uint16_t port = static_cast<uint16_t>(std::stoul(UdpTestPort));
    std::string result = std::string("UDP address : ") + UdpTestHost + " port : " + UdpTestPort +
                         " using IP interface : " + interfaceAddress;
    // The client is bound and routed towards the group; this proves a route exists, not that a datagram
    // would arrive anywhere. With no local address nothing is connected.
    if (!addresses.empty()) {
        std::string reason;
        if (RouteUdp(interfaceAddress, UdpTestHost, port, true, reason))
            Green(c_.LedUDP);
        else
            result += " pas de Socket, UDP Impossible! (" + reason + ")";
    }
    io_.memo(result);
}

void NetworkCheck::testXMLtoWeb()
{
    io_.memo(Rule('x', 70));
    io_.memo("------ testing XML to Web ------");
    if (uploading_) {
        io_.memo("XML to Web: the previous uploads are still running");
        return;
    }
    const receiver::ProfileFile profile = receiver::ProfileFile::Load(configFile_);
    const std::string server = profile.ReadString("WebMonitoring", "ReportServer", "");
    const std::string where = "[WebMonitoring] ReportServer of " + configFile_.string();
    if (server.empty() || !web::IsHostAndPort(server)) {
        io_.memo(where + (server.empty() ? std::string(" is empty") : " \"" + server + "\" is not host[:port]") +
                 ": nothing is posted");
        return;
    }
    const std::string url = web::ReportServiceEndpoint(server).url;
    // When uploading_ is false the previous thread has already queued its outcome, so this wait is
    // short. Assigning to a thread that is still joinable would end the program.
    if (worker_.joinable())
        worker_.join();
    uploading_ = true;
    c_.TestNetworkBtn->setEnabled(false);
    poster_ = posters_ ? std::shared_ptr<web::ReportPoster>(posters_()) : nullptr;
    // The thread holds its own share of the poster and a copy of the URL. It may use this object
    // because the destructor waits for it.
    worker_ = std::thread([this, url, poster = poster_] {
        Outcome outcome;
        // A failed post does not end the batch: if the second of four fails, the last two are
        // still sent and one error is reported. Without a poster all four count as failed.
        for (int i = 0; i < Uploads && !stopping_; ++i) {
            web::UploadResult result =
                poster ? poster->Post(url, EmptyReportDocument()) : web::UploadResult{false, {}, "no HTTP client"};
            if (!result.ok) {
                outcome.errors.push_back(result.detail);
                if (poster)
                    poster->Disconnect();
            }
        }
        if (poster)
            poster->Disconnect();
        // Widgets may be touched on the main thread only, so the outcome is copied into a call
        // queued for the thread of context_.
        QMetaObject::invokeMethod(&context_, [this, outcome] { Finish(outcome); }, Qt::QueuedConnection);
    });
}

// A single error is enough to leave LedWeb as the click set it, red, even if the other three
// uploads succeeded.
void NetworkCheck::Finish(const Outcome& outcome)
{
    uploading_ = false;
    c_.TestNetworkBtn->setEnabled(true);
    for (const std::string& error : outcome.errors)
        io_.memo("XML to Web error: " + error);
    if (outcome.errors.empty()) {
        Green(c_.LedWeb);
        io_.memo("XML to Web OK ");
    }
    io_.repaint();
}

} // namespace ondrel::ondrelcheck
