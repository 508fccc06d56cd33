#pragma once
// The picture reports on the receiver window: every period of TimerPhoto a picture step takes either a
// frame of the received video or the QSL picture, makes a 192-line JPEG of it (quality 80) and, while
// reporting is on, posts it inside a picture document to the report service; the "photo" button saves a
// full-size snapshot of the video to a JPEG file beside the program.
//
// The pictures are made on the main thread; the post runs on a thread of its own, one at a time (a step
// that comes while one is under way sends nothing), and its outcome is applied on the main thread: the
// failure count and error number shared with the reception reports, and the switch to "Stop" after
// repeated host-not-found failures.
#include "app/image_switch.h"
#include "receiver/receiver_state.h"
#include "stream/playback/video_panel.h"
#include "web/report_upload.h"

#include <QImage>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace ondrel::widgets {
class ImageLed;
class RadioGroup;
class TzMovePanel;
} // namespace ondrel::widgets

namespace ondrel::app {

// The window's controls the picture reports read (and the failure counters they write).
struct PictureSources {
    QLabel* ProgramRcvTxt = nullptr;  // the programme's name
    QLabel* InfoProgramTxt = nullptr; // the programme's information
    QLabel* largeurTxt = nullptr;     // the video's native width, "????" while unknown
    QLabel* hauteurTxt = nullptr;     // its height
    widgets::RadioGroup* RgFormat = nullptr;        // "4/3", "16/9", "1/1", "auto"
    QLineEdit* mskVideoPid = nullptr;
    widgets::RadioGroup* ChoixCodecVideo = nullptr; // "Mpeg2", "H264", "H265"
    widgets::ImageLed* LedBytesReceived = nullptr;  // Tag 1 while stream bytes arrive
    std::function<bool()> graphBuilt;               // LedGraphe on
    ImageSwitch* WebOnOffBtn = nullptr;             // reporting on
    QLabel* NbWebErrTxt = nullptr;                  // failed uploads (shared with the reception reports)
    QLabel* TxtErrorNumber = nullptr;               // the last socket error number
    QPushButton* ClickPhoto = nullptr;              // "photo"
};

struct PictureReportsOptions {
    // The current video frame, or none; the playback graph's when empty.
    std::function<std::optional<stream::VideoFrame>()> snapshot;
    // The picture uploads' HTTP client; the real one when empty.
    std::function<std::unique_ptr<web::ReportPoster>()> makePoster;
    // Wall-clock time (snapshot file names); the system's when empty.
    std::function<std::chrono::system_clock::time_point()> now;
    // Where "ZorvelQSL.jpg" is looked for: the configuration's folder (the program's own, or an installed
    // program's configuration folder).
    std::filesystem::path configDirectory;
    // Where snapshots are written: ends with '/' (or is empty: the working directory).
    std::string PictureDirectory;
};

class PictureReports final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* QslFileName = "ZorvelQSL.jpg";
    static constexpr int QslMaxSide = 8192;

    // The picture controls go in one block (`Box`) on `panel`; the preview panel (never shown) on
    // `floatingParent`.
    PictureReports(receiver::ReceiverState& state, QWidget* panel, QWidget* floatingParent, PictureSources sources,
                   std::function<void(const std::string&)> memo,
                   PictureReportsOptions options = PictureReportsOptions());
    // Stops as StopForExit does.
    ~PictureReports() override;

    // OnClick of ChoixImage: "Video", "QSL", "Auto" (and no item) start TimerPhoto, "Stop" stops it and
    // the size shows "00000".
    void ButtonChoixImageClick();
    // OnChange of VitesseCaptureTxt: TimerPhoto's period from the text, which then shows it in seconds.
    void setVitesseCapture();
    // OnTimer of TimerPhoto.
    void tmrUpdatePhoto();
    // Hides the preview panel (its check box is never shown, so it never shows).
    void VoirPhotos();
    // The picture step: the picture, its JPEG, the preview, and the document while reporting is on.
    void btnSnapshotClick();
    // Builds the picture document for `jpeg` and posts it while pictures and reporting are on.
    void XMLImageMsgCreate(const std::vector<uint8_t>& jpeg);
    // Posts the document's text on the upload thread (none when one is under way, or without a server).
    void SendPOstPhoto(const std::string& document);
    // OnClick of ClickPhoto: the snapshot to a file.
    void AskPhoto();

    // Start-up: where the QSL file is looked for and where snapshots go (ends with '/').
    void SetDirectories(std::filesystem::path configDirectory, std::string pictureDirectory);
    // Configuration read: web_switch "1".."3" select that item (its click handler runs on a change).
    void ApplyConfiguredChoixImage(std::optional<int> item);

    // Whether an upload is under way, and a wait for its end (its outcome is applied by the event loop).
    bool UploadInFlight() const { return uploadInFlight_; }
    void WaitForUpload();
    // Shut-down: TimerPhoto stops for good, no picture is posted any more, and an upload under way is
    // aborted and waited for (the abort wakes the client at once, so a silent server holds nobody).
    void StopForExit();

    QWidget* Box = nullptr;
    widgets::RadioGroup* ChoixImage = nullptr; // "Picture": "Video", "QSL", "Auto", "Stop"
    QLineEdit* VitesseCaptureTxt = nullptr;    // the period in seconds, one digit
    QLabel* SizeString = nullptr;              // bytes of the last picture document
    QTimer* TimerPhoto = nullptr;
    widgets::TzMovePanel* PanelPhoto = nullptr; // the movable preview panel, never shown
    QLabel* Image1 = nullptr;     // the preview
    QCheckBox* VoirPhoto = nullptr; // hidden, never checked

private:
    void Memo(const std::string& line);
    void MemoOnce(const std::string& line, std::string& last);
    std::string Setting(const char* key) const;
    std::string Text(const QLabel* label) const;
    // The QSL picture: the file beside the program, else the built-in one; 341 x 192.
    QImage QslPicture();
    QImage BuiltInQslPicture();
    // A frame as a picture (none when it is empty or its sizes do not fit its bytes).
    static QImage FrameImage(const stream::VideoFrame& frame);
    void ShowPreview(const QImage& picture);
    void UploadDone(const web::UploadResult& result);

    receiver::ReceiverState& state_;
    PictureSources sources_;
    std::function<void(const std::string&)> memo_;
    PictureReportsOptions options_;
    std::string endpointNotice_; // the last "not posted" line, written once
    std::string qslNotice_;      // the last QSL file problem, written once
    // The QSL file's picture, kept while the file's time and size stay the same.
    struct QslCache {
        std::filesystem::file_time_type time{};
        uintmax_t size = 0;
        QImage picture;
    } qslFile_;
    QImage builtInQsl_;
    std::unique_ptr<web::ReportPoster> IdHTTP2; // used by the upload thread only while one is under way
    bool uploadInFlight_ = false;               // main thread only
    bool stopped_ = false;                      // StopForExit ran; main thread only
    std::thread uploader_;
};

} // namespace ondrel::app
