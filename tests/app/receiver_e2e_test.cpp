// The whole receiver on the default simulated board, in process and in real time, with the board's own
// configuration beside the program (DVB mode automatic, UDP output on, sent to 127.0.0.1): the presets
// tune the carrier, the refresh tick sees the lock and resumes the stream reader, the automatic programme
// list finds the clip's programme, the playback graph puts its pictures into the video panel, the
// reader forwards the stream to this machine, and reception reports go to a report service on it. Every
// wait is bounded and ends as soon as its condition holds.
#include "app/areas.h"
#include "app/programme_list_area.h"
#include "app/reports/picture_reports.h"
#include "app/reports/reception_reports.h"
#include "app/stream_controls.h"
#include "frontend/refresh_controls.h"
#include "frontend/refresh_tick.h"
#include "support/qt_environment.h"
#include "widgets/video_panel_widget.h"

#include "app/sim_board_window.h"
#include "support/loopback_http_server.h"
#include "widgets/led.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ondrel::testing {
namespace {

const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

constexpr int kWaitMs = 60'000; // a bound, not a pace

// The datagrams sent to 127.0.0.1 on the configuration's port (TS_Port's default, 1234).
class LoopbackListener {
public:
    static constexpr uint16_t Port = 1234;
    // Binds the port; another program holding it is waited for, within the bound.
    LoopbackListener()
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(Port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QElapsedTimer elapsed;
        elapsed.start();
        while (fd_ >= 0 && elapsed.elapsed() < kWaitMs) {
            if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                bound_ = true;
                return;
            }
            error_ = std::strerror(errno);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    ~LoopbackListener()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Bound() const { return bound_; }
    const std::string& Error() const { return error_; }
    // Takes what arrived: datagrams counted by size.
    void Take()
    {
        std::vector<uint8_t> buffer(65536);
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
            if (n < 0)
                return;
            ++sizes[static_cast<size_t>(n)];
            if (n == 1316 && buffer[0] == 0x47 && buffer[188] == 0x47)
                ++alignedBlocks;
        }
    }
    std::map<size_t, int> sizes;
    int alignedBlocks = 0;

private:
    int fd_ = -1;
    bool bound_ = false;
    std::string error_;
};

TEST(ReceiverEndToEnd, TheDefaultBoardsClipPlaysAndGoesOutOnLoopback)
{
    ASSERT_TRUE(QFile::exists(QCoreApplication::applicationDirPath() + "/ondrelConfig.ini"))
        << "the board's configuration is placed beside this program by the build";
    LoopbackListener listener;
    ASSERT_TRUE(listener.Bound()) << "127.0.0.1:" << LoopbackListener::Port << ": " << listener.Error();

    SimBoardWindow board;
    ASSERT_TRUE(board.window) << board.error;
    const std::unique_ptr<app::MainWindow>& window = board.window;
    ASSERT_TRUE(window->FormCreate());
    window->show(); // the presets, the refresh tick, the paused reader
    ASSERT_TRUE(window->areas().refreshTick->Running());
    EXPECT_FALSE(window->findChild<QWidget*>("PanelMemo1")->isVisible()) << "the log no longer covers the video";

    auto* video = window->findChild<widgets::VideoPanelWidget*>("pnlVideo");
    ASSERT_TRUE(video);
    const frontend::RefreshControls& lamps = *window->areas().refreshControls;
    const auto pump = [&](const std::function<bool()>& done) {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < kWaitMs && !done()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            listener.Take();
        }
        return done();
    };

    // The first picture of the clip reaches the video panel.
    ASSERT_TRUE(pump([&] { return video->HasPicture(); }))
        << "demodulator: " << window->findChild<QLabel*>("DemodStateTxt")->text().toStdString()
        << ", programmes: " << ::testing::PrintToString(window->areas().programmeList->Memo2Lines());
    EXPECT_EQ(video->PictureSize(), QSize(320, 240));
    EXPECT_GT(video->FramesPresented(), 0u);

    // The lock as the window shows it.
    EXPECT_EQ(window->findChild<QLabel*>("DemodStateTxt")->text(), "DVB-S2");
    EXPECT_EQ(window->findChild<QLabel*>("InfoProgramTxt")->text(), "DVB-S2");
    for (const widgets::ImageLed* lamp : {lamps.LedCar_lock, lamps.LedTimingLock, lamps.LedLockDefinitif,
                                          lamps.LedViterbiOuLDPC, lamps.LedTS_OK, lamps.LedTSDataPresent})
        EXPECT_EQ(lamp->Tag(), 1) << lamp->objectName().toStdString();
    EXPECT_EQ(lamps.zLedTSdataStatus->LEDColor(), widgets::lctGreen);
    EXPECT_EQ(window->areas().programmeList->LedGetTSthreadON->Tag(), 1);
    EXPECT_TRUE(window->state().TsThreadRunning);
    EXPECT_TRUE(window->findChild<QLabel*>("LockTimeTxt")->text().endsWith(" ms"));

    // The stream goes out to this machine in 1316-byte blocks (also where loopback is the only address).
    ASSERT_TRUE(pump([&] { return listener.alignedBlocks >= 20; })) << ::testing::PrintToString(listener.sizes);
    EXPECT_EQ(listener.sizes.size(), 1u) << ::testing::PrintToString(listener.sizes);
    // The format found from the picture, the stream rate and the bytes lamp.
    ASSERT_TRUE(pump([&] { return lamps.FormatTxt->text() != "?" && lamps.LedBytesReceived->Tag() == 1; }));
    EXPECT_EQ(lamps.FormatTxt->text(), "4/3");
    EXPECT_EQ(lamps.largeurTxt->text(), "320");
    EXPECT_EQ(lamps.hauteurTxt->text(), "240");
    EXPECT_TRUE(window->findChild<QLabel*>("ByteReceivedTxt")->text().endsWith(" kb/s"));

    // Reception reports of the locked carrier reach a report service on this machine.
    LoopbackHttpServer service;
    ASSERT_TRUE(service.listening());
    window->state().ConfigSettings.set("ReportServer", service.hostAndPort());
    window->areas().reports->WebOnOffBtnClick();
    ASSERT_TRUE(pump([&] { return service.requests().size() >= 2; }));
    // "Auto" with the graph running and bytes arriving: picture reports carry the video, 256 x 192 in "4/3".
    const auto pictureReports = [&] {
        std::vector<std::string> bodies;
        for (const auto& r : service.requests())
            if (r.body.find("<Image>") != std::string::npos)
                bodies.push_back(r.body);
        return bodies;
    };
    window->areas().pictures->VitesseCaptureTxt->setText("1");
    window->areas().pictures->ChoixImage->SetItemIndex(2);
    ASSERT_TRUE(pump([&] { return !pictureReports().empty(); }));
    window->areas().pictures->ChoixImage->SetItemIndex(3);
    pugi::xml_document picture;
    ASSERT_TRUE(picture.load_string(pictureReports().front().c_str()));
    const pugi::xml_node image = picture.child("ZorvelReport").child("Image");
    EXPECT_STREQ(image.child_value("Format"), "4:3");
    EXPECT_STREQ(image.child_value("Width"), "320");
    EXPECT_EQ(window->state().PictureSource, 0) << "the video";
    const std::string data = image.child_value("Data");
    EXPECT_EQ(data.rfind("/9j/", 0), 0u) << "a JPEG";
    window->areas().reports->WebOnOffBtnClick();
    // The last reception report (picture reports went to the same service).
    std::string lastReport;
    for (const auto& r : service.requests())
        if (r.body.find("<Image>") == std::string::npos)
            lastReport = r.body;
    pugi::xml_document report;
    ASSERT_TRUE(report.load_string(lastReport.c_str()));
    const pugi::xml_node status = report.child("ZorvelReport").child("Status");
    for (const char* lock : {"FreqLock", "SRLock", "TS_OK"})
        EXPECT_STREQ(status.attribute(lock).value(), "1") << lock;
    EXPECT_STREQ(report.child("ZorvelReport").child("CarteTuner").text().get(), "RendaxPro2-9");

    // The reader's report of a device gone reaches the hidden stream lamp.
    window->areas().streamControls->Outputs().ShowStreamDeviceLost();
    EXPECT_EQ(lamps.zLedTSdataStatus->LEDColor(), widgets::lctUser);
    EXPECT_EQ(lamps.LedTSDataPresent->Tag(), 0);

    EXPECT_TRUE(board.messages.empty()) << board.messages.front();
    window->close();
    EXPECT_FALSE(window->areas().refreshTick->Running()) << "the shut-down stops the tick";
}

} // namespace
} // namespace ondrel::testing
