#pragma once
// The "Network" check: the machine's IPv4 addresses and a UDP client routed towards the stream's
// multicast group, then four uploads of an empty report to the report service. The uploads run on a
// thread of their own, bounded by the HTTP time-outs, and report back to the main thread.
#include "check_controls.h"
#include "check_io.h"

#include "web/report_upload.h"

#include <QObject>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ondrel::ondrelcheck {

using LocalAddressList = std::function<std::vector<std::string>()>;
using PosterFactory = std::function<std::unique_ptr<web::ReportPoster>()>;

class NetworkCheck {
public:
    // `configFile`: the configuration file whose [WebMonitoring] ReportServer names the report service.
    // Made on the main thread.
    NetworkCheck(FrmMainControls& controls, const CheckIo& io, std::filesystem::path configFile,
                 LocalAddressList addresses, PosterFactory posters);
    // Ends the uploads: a post under way is cancelled (a silent server holds nobody) and no new post starts.
    ~NetworkCheck();

    void TestNetworkBtnClick();
    void testUDP();
    void testXMLtoWeb();
    // The uploads are running.
    bool Uploading() const { return uploading_; }

private:
    struct Outcome {
        std::vector<std::string> errors; // one per failed upload
    };
    void Finish(const Outcome& outcome);

    FrmMainControls& c_;
    const CheckIo& io_;
    // The uploads' outcome comes back through it; a call still queued when it goes is dropped.
    QObject context_;
    std::filesystem::path configFile_;
    LocalAddressList addresses_;
    PosterFactory posters_;
    std::shared_ptr<web::ReportPoster> poster_; // the uploads' client, shared with their thread
    std::thread worker_;
    std::atomic<bool> stopping_{false};
    bool uploading_ = false;
};

// The group and port the UDP client is routed to.
inline constexpr const char* UdpTestHost = "230.0.0.1";
inline constexpr const char* UdpTestPort = "1234";

} // namespace ondrel::ondrelcheck
