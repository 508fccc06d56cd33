/*
 * Makes JPEG pictures from the video or a QSL card on a timer and uploads them one at a time. A
 * tick runs btnSnapshotClick, which hands its JPEG to XMLImageMsgCreate, which hands the
 * serialised document to SendPOstPhoto. That starts a thread whose result is queued back to
 * UploadDone, so uploadInFlight_ and the widgets change on the main thread. The Stop item of
 * ChoixImage ends the ticks until another item is chosen, while stopped_ ends them for good.
 * AskPhoto stands apart from this path: it writes one frame to a file.
 */
#include "app/reports/picture_reports.h"

#include "jpeg/jpeg_codec.h"
#include "app/reports/picture_rules.h"
#include "app/reports/report_document.h"
#include "app/reports/snapshot_file.h"
#include "stream/playback/playback_graph.h"
#include "widgets/image_led.h"
#include "widgets/move_panel.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <pugixml.hpp>

#include <fstream>
#include <system_error>

namespace ondrel::app {

namespace {

const char* const StoppedSize = "00000";
const char* const BuiltInQslResource = ":/reports/qsl_card.jpg";
// A QSL file larger than this is not read (a JPEG of 8192 x 8192 is far smaller).
constexpr uintmax_t MaxQslFileBytes = 64u << 20;

std::tm LocalTimeOf(std::chrono::system_clock::time_point when)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

// The QImage made here only refers to the decoder's buffer, so copy() is needed for the picture to
// outlive it. The line length is passed because QImage otherwise expects lines padded to 4 bytes:
// at width 341 a line has 1023 bytes, not 1024, and the picture would come out slanted.
QImage PictureOf(const jpeg::DecodedPicture& decoded)
{
    return QImage(decoded.rgb.data(), decoded.width, decoded.height, decoded.width * 3, QImage::Format_RGB888).copy();
}

jpeg::EncodeResult EncodePicture(const QImage& picture, int quality)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    // Qt pads each line to a multiple of 4 bytes, so the encoder gets the real line length: 1024
    // for 341 pixels of 3 bytes.
    return jpeg::Encode(rgb.constBits(), rgb.width(), rgb.height(), static_cast<size_t>(rgb.bytesPerLine()),
                        jpeg::PixelLayout::Rgb, quality);
}

} // namespace

PictureReports::PictureReports(receiver::ReceiverState& state, QWidget* panel, QWidget* floatingParent,
                               PictureSources sources, std::function<void(const std::string&)> memo,
                               PictureReportsOptions options)
    : state_(state), sources_(std::move(sources)), memo_(std::move(memo)), options_(std::move(options))
{
    web::InitHttpLibrary();
    // Empty hooks are filled in here, so the later code calls them without testing them.
    if (!options_.snapshot)
        options_.snapshot = [] { return stream::GetVideoSnapshot(); };
    if (!options_.makePoster)
        options_.makePoster = [] { return web::MakeHttpPoster(web::ReportServiceTimeouts()); };
    if (!options_.now)
        options_.now = [] { return std::chrono::system_clock::now(); };
    IdHTTP2 = options_.makePoster();

    Box = new QWidget(panel);
    Box->setObjectName("PicturesBox");
    Box->setGeometry(0, 0, 288, 74);
    ChoixImage = new widgets::RadioGroup(Box);
    ChoixImage->setObjectName("ChoixImage");
    ChoixImage->SetCaption(QStringLiteral("Image"));
    ChoixImage->SetItems({"Video", "QSL", "Auto", "Stop"});
    ChoixImage->SetColumns(4);
    // Set before OnClick is assigned below, so the click handler does not run here.
    ChoixImage->SetItemIndex(ChoixStop); // nothing runs until the configuration or the user asks
    ChoixImage->setGeometry(0, 0, 288, 44);
    SizeString = new QLabel(QString::fromLatin1(StoppedSize), Box);
    SizeString->setObjectName("SizeString");
    SizeString->setGeometry(54, 52, 60, 16);
    QPalette palette = SizeString->palette();
    palette.setColor(QPalette::Window, QColor(192, 220, 192)); // money green
    SizeString->setPalette(palette);
    SizeString->setAutoFillBackground(true);
    ChoixImage->setPalette(palette);
    ChoixImage->setAutoFillBackground(true);
    VitesseCaptureTxt = new QLineEdit(QStringLiteral("3"), Box);
    VitesseCaptureTxt->setObjectName("VitesseCaptureTxt");
    VitesseCaptureTxt->setMaxLength(1);
    VitesseCaptureTxt->setGeometry(124, 50, 24, 20);
    VoirPhoto = new QCheckBox(QStringLiteral("Voir les photos"), Box);
    VoirPhoto->setObjectName("VoirPhoto");
    VoirPhoto->setChecked(false);
    VoirPhoto->hide();

    PanelPhoto = new widgets::TzMovePanel(floatingParent);
    PanelPhoto->setObjectName("PanelPhoto");
    PanelPhoto->SetColor(widgets::RGBColor(236, 233, 216)); // the window's colour
    PanelPhoto->setGeometry(0, 0, 349, 220);
    PanelPhoto->hide();
    Image1 = new QLabel(PanelPhoto);
    Image1->setObjectName("Image1");
    Image1->setGeometry(4, 20, 341, 192);

    TimerPhoto = new QTimer(this);
    TimerPhoto->setObjectName("TimerPhoto");
    // Agrees with the "3" put in VitesseCaptureTxt, whose change handler is not connected yet.
    TimerPhoto->setInterval(3000);

    ChoixImage->OnClick = [this](QObject*) { ButtonChoixImageClick(); };
    connect(VitesseCaptureTxt, &QLineEdit::textChanged, this, [this] { setVitesseCapture(); });
    connect(TimerPhoto, &QTimer::timeout, this, [this] { tmrUpdatePhoto(); });
    if (sources_.ClickPhoto)
        connect(sources_.ClickPhoto, &QPushButton::clicked, this, [this] { AskPhoto(); });
}

// The upload thread uses this object and IdHTTP2, and a std::thread destroyed while joinable ends
// the program, so the thread is joined before the members go.
PictureReports::~PictureReports() { StopForExit(); }

void PictureReports::StopForExit()
{
    // Never cleared again: the click handler, the tick and SendPOstPhoto test it, so a later
    // choice in ChoixImage cannot restart the timer. A second call, as from the destructor, finds
    // no thread left to join.
    stopped_ = true;
    TimerPhoto->stop();
    // An upload under way is aborted, not waited out: a silent server must not hold the program's end.
    if (IdHTTP2)
        IdHTTP2->Cancel();
    if (uploader_.joinable())
        uploader_.join();
    uploadInFlight_ = false; // its queued outcome, a cancelled post, counts nothing
}

void PictureReports::Memo(const std::string& line)
{
    if (memo_)
        memo_(line);
}

// Keeps a problem that returns on every tick to one memo line. The caller clears `last` once the
// problem is gone, so that its return is told again.
void PictureReports::MemoOnce(const std::string& line, std::string& last)
{
    if (line == last)
        return;
    last = line;
    Memo(line);
}

std::string PictureReports::Setting(const char* key) const { return state_.ConfigSettings.get(key).value_or(""); }

std::string PictureReports::Text(const QLabel* label) const
{
    return label ? label->text().toStdString() : std::string();
}

void PictureReports::ButtonChoixImageClick()
{
    if (ChoixImage->ItemIndex() == ChoixStop) {
        TimerPhoto->stop();
        SizeString->setText(QString::fromLatin1(StoppedSize));
    } else if (!stopped_) {
        // Starting a running timer begins its period anew: a change from "Video" to "QSL" two
        // seconds into a 3-second period puts the next picture three seconds after the click.
        TimerPhoto->start();
    }
}

// Runs on each edit and again on each tick. The interval is set only when it differs, because
// setting it restarts the countdown of a running timer, and the same value set again and again
// would put off the next picture.
void PictureReports::setVitesseCapture()
{
    const CapturePeriod period = CapturePeriodFor(VitesseCaptureTxt->text().toStdString());
    // setInterval keeps a running timer running, on the new period.
    if (TimerPhoto->interval() != period.intervalMs)
        TimerPhoto->setInterval(period.intervalMs);
    const QString shown = QString::fromStdString(period.shown);
    // Setting a different text emits textChanged and so enters this method again; the comparison
    // ends that once the text is already the one to show.
    if (VitesseCaptureTxt->text() != shown)
        VitesseCaptureTxt->setText(shown);
}

void PictureReports::tmrUpdatePhoto()
{
    if (stopped_)
        return; // a tick that was due when the timer stopped
    setVitesseCapture();
    const int item = ChoixImage->ItemIndex();
    // Tested by order, not equality: any index below ChoixStop takes a picture, a negative one
    // included.
    if (item < ChoixStop) {
        VoirPhotos();
        btnSnapshotClick();
    }
}

void PictureReports::VoirPhotos() { PanelPhoto->hide(); }

// The image borrows the frame's pixels without a copy, so the frame must stay alive while the
// image is used. The checks keep QImage from reading past the buffer: 720 x 576 needs a stride of
// at least 2880 and, at that stride, 1658880 bytes. A frame that fails them gives a null image.
QImage PictureReports::FrameImage(const stream::VideoFrame& frame)
{
    if (frame.width <= 0 || frame.height <= 0 || frame.stride < frame.width * 4 ||
        frame.pixels.size() < static_cast<size_t>(frame.stride) * static_cast<size_t>(frame.height))
        return {};
    // The frames hold 32-bit 0xffRRGGBB words, as Format_RGB32 does.
    return QImage(frame.pixels.data(), frame.width, frame.height, frame.stride, QImage::Format_RGB32);
}

QImage PictureReports::BuiltInQslPicture()
{
    if (builtInQsl_.isNull()) {
        QFile file(QString::fromLatin1(BuiltInQslResource));
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        const jpeg::DecodedPicture decoded =
            jpeg::Decode(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
        if (decoded.ok) {
            builtInQsl_ = PictureOf(decoded).scaled(QslPictureWidth, PictureHeight, Qt::IgnoreAspectRatio,
                                                    Qt::SmoothTransformation);
        } else {
            // Only a build without its resources gets here: a plain card stands in.
            builtInQsl_ = QImage(QslPictureWidth, PictureHeight, QImage::Format_RGB888);
            builtInQsl_.fill(QColor(192, 220, 192));
        }
    }
    return builtInQsl_;
}

// Reads the file again only when its time or size has changed since the last good read. No file
// means the built-in picture without a word; a file that cannot be used means the built-in picture
// and one memo line. After such a failure the cache is empty, so the file is tried again at each
// QSL step.
QImage PictureReports::QslPicture()
{
    const std::filesystem::path path = options_.configDirectory / QslFileName;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        qslFile_ = {};
        qslNotice_.clear();
        return BuiltInQslPicture();
    }
    const auto time = std::filesystem::last_write_time(path, error);
    // Asked only when the time was read without error: a successful file_size clears `error` and
    // would hide the first failure.
    const uintmax_t size = error ? 0 : std::filesystem::file_size(path, error);
    if (!error && !qslFile_.picture.isNull() && qslFile_.time == time && qslFile_.size == size)
        return qslFile_.picture;

    std::string problem;
    if (error) {
        problem = error.message();
    } else if (size > MaxQslFileBytes) {
        problem = "file too large";
    } else {
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        std::ifstream in(path, std::ios::binary);
        // A file that could not be opened fails here too, as does one that has become shorter than
        // the size read above.
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
            problem = "cannot be read";
        } else {
            const jpeg::DecodedPicture decoded = jpeg::Decode(bytes.data(), bytes.size(), QslMaxSide);
            if (decoded.ok) {
                // Stores the time and size taken before the read, so a file replaced in the
                // meantime differs at the next step and is read again.
                qslFile_ = {time, size,
                            PictureOf(decoded).scaled(QslPictureWidth, PictureHeight, Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation)};
                qslNotice_.clear();
                return qslFile_.picture;
            }
            problem = decoded.error;
        }
    }
    qslFile_ = {};
    MemoOnce(path.string() + ": " + problem + "; the built-in QSL picture is sent", qslNotice_);
    return BuiltInQslPicture();
}

void PictureReports::ShowPreview(const QImage& picture)
{
    // Leaves 4 pixels on either side of the picture: 341 wide makes a panel of 349, as in the
    // constructor.
    PanelPhoto->resize(picture.width() + 8, 220);
    Image1->setGeometry(4, 20, picture.width(), picture.height());
    Image1->setPixmap(QPixmap::fromImage(picture));
}

void PictureReports::btnSnapshotClick()
{
    const bool bytesArriving = sources_.LedBytesReceived && sources_.LedBytesReceived->Tag() == 1;
    const bool graphBuilt = sources_.graphBuilt && sources_.graphBuilt();
    // Kept in the shared state because XMLImageMsgCreate reads it for the document's format text.
    state_.PictureSource = SelectPictureSource(ChoixImage->ItemIndex(), bytesArriving, graphBuilt);

    QImage picture;
    if (state_.PictureSource == PictureFromQsl) {
        picture = QslPicture();
    } else {
        const std::optional<stream::VideoFrame> frame = options_.snapshot();
        const QImage image = frame ? FrameImage(*frame) : QImage();
        if (image.isNull()) {
            Memo("PB photo!");
            return;
        }
        const int width = VideoPictureWidth(sources_.RgFormat ? sources_.RgFormat->ItemIndex() : -1,
                                            Text(sources_.largeurTxt), Text(sources_.hauteurTxt));
        picture = image.scaled(width, PictureHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const jpeg::EncodeResult jpeg = EncodePicture(picture, 80);
    if (!jpeg.ok) {
        Memo("Picture not encoded: " + jpeg.error);
        return;
    }
    ShowPreview(picture);
    if (sources_.WebOnOffBtn && sources_.WebOnOffBtn->Tag() == 1)
        XMLImageMsgCreate(jpeg.bytes);
}

void PictureReports::XMLImageMsgCreate(const std::vector<uint8_t>& jpeg)
{
    // The codec name follows the radios, whatever codec the graph was built for.
    state_.VideoCodecName = VideoCodecForItem(sources_.ChoixCodecVideo ? sources_.ChoixCodecVideo->ItemIndex() : 0);
    PictureReportFields fields;
    fields.Station_ID = Setting("Station_ID");
    fields.OM_ID = Setting("OM_ID");
    fields.ForumPassword = Setting("ForumPassword");
    fields.RcvStationID = Text(sources_.ProgramRcvTxt);
    fields.RcvStationQTH = Text(sources_.InfoProgramTxt);
    fields.Width = Text(sources_.largeurTxt);
    fields.Height = Text(sources_.hauteurTxt);
    fields.Format = PictureFormatText(state_.PictureSource, sources_.RgFormat ? sources_.RgFormat->ItemIndex() : -1);
    fields.PidVideo = sources_.mskVideoPid ? sources_.mskVideoPid->text().toStdString() : std::string();
    fields.CodageVideo = state_.VideoCodecName + "+" + state_.AudioCodecName;
    pugi::xml_document document;
    BuildPictureDocument(document, fields, jpeg);
    // Tested here as well because this method can be called directly, without the check in
    // btnSnapshotClick.
    if (ChoixImage->ItemIndex() < ChoixStop && sources_.WebOnOffBtn && sources_.WebOnOffBtn->Tag() == 1)
        SendPOstPhoto(SerialiseReport(document));
}

void PictureReports::SendPOstPhoto(const std::string& document)
{
    if (stopped_)
        return; // nothing is posted after the stop
    // Shown before the checks below, so it is the size of the last document offered, even if that
    // one is not posted.
    SizeString->setText(QString::number(document.size()));
    const web::ReportEndpoint endpoint = web::ReportServiceEndpoint(Setting("ReportServer"));
    if (endpoint.url.empty()) {
        std::string line = endpoint.problem;
        // The endpoint's text speaks of reception reports; those 17 characters are exchanged, and
        // a text without them goes out unchanged.
        if (const size_t at = line.find("reception reports"); at != std::string::npos)
            line.replace(at, 17, "picture reports");
        MemoOnce(line, endpointNotice_);
        return;
    }
    endpointNotice_.clear();
    if (uploadInFlight_)
        return; // the last picture is still on its way: this one is not sent
    // Assigning to a thread that is still joinable ends the program, so the finished one is joined
    // first. This does not hold up the window: uploadInFlight_ is false only after UploadDone,
    // which the thread queues as its last step.
    if (uploader_.joinable())
        uploader_.join(); // ended: its outcome has been applied
    uploadInFlight_ = true;
    // The address and document are captured as copies, since the thread goes on after this call
    // has returned.
    uploader_ = std::thread([this, url = endpoint.url, body = document] {
        web::UploadResult result = IdHTTP2->Post(url, body);
        if (!result.ok)
            IdHTTP2->Disconnect();
        // The queued call runs UploadDone in this object's own thread, where widgets may be
        // touched. With `this` as its context, Qt drops the call if the object is destroyed first.
        QMetaObject::invokeMethod(this, [this, result] { UploadDone(result); }, Qt::QueuedConnection);
    });
}

void PictureReports::UploadDone(const web::UploadResult& result)
{
    // Cleared before the early return, whatever the outcome, or no further picture would be
    // posted.
    uploadInFlight_ = false;
    // A successful post leaves the failure count as it is.
    if (result.ok || result.cancelled)
        return; // an aborted post is no upload failure
    const web::UploadFailureOutcome outcome = web::CountUploadFailure(state_.WebErrorCount, result.socketError);
    if (sources_.NbWebErrTxt)
        sources_.NbWebErrTxt->setText(QString::fromStdString(outcome.NbErrTxt));
    if (outcome.NumErrTxt && sources_.TxtErrorNumber)
        sources_.TxtErrorNumber->setText(QString::fromStdString(*outcome.NumErrTxt));
    if (outcome.switchReportingOff)
        ChoixImage->SetItemIndex(ChoixStop); // its click handler stops the timer and shows "00000"
}

// Waits for the thread only. uploadInFlight_ stays true until the event loop has run UploadDone,
// so a picture offered right after this call is still not sent.
void PictureReports::WaitForUpload()
{
    if (uploader_.joinable())
        uploader_.join();
}

void PictureReports::AskPhoto()
{
    const std::optional<stream::VideoFrame> frame = options_.snapshot();
    const QImage image = frame ? FrameImage(*frame) : QImage();
    if (image.isNull()) {
        Memo("PB photo!");
        return;
    }
    const PictureSize size = SnapshotSize(sources_.RgFormat ? sources_.RgFormat->ItemIndex() : -1,
                                          Text(sources_.largeurTxt), Text(sources_.hauteurTxt), image.width(),
                                          image.height());
    // A frame already of the wanted size is encoded as it is, without a smoothing pass; its
    // borrowed pixels stay valid because `frame` lives to the end of this method.
    const QImage picture = size == PictureSize{image.width(), image.height()}
                               ? image
                               : image.scaled(size.width, size.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const jpeg::EncodeResult jpeg = EncodePicture(picture, 100);
    if (!jpeg.ok) {
        Memo("Snapshot not saved: " + jpeg.error);
        return;
    }
    const SnapshotWrite written = WriteSnapshotFile(options_.PictureDirectory, LocalTimeOf(options_.now()), jpeg.bytes);
    if (!written.ok)
        Memo("Snapshot not saved: " + written.path + ": " + written.error);
}

void PictureReports::SetDirectories(std::filesystem::path configDirectory, std::string pictureDirectory)
{
    options_.configDirectory = std::move(configDirectory);
    options_.PictureDirectory = std::move(pictureDirectory);
    // The cache is keyed by time and size, not by path, so a file in the new folder that matches
    // both would otherwise yield the old folder's picture.
    qslFile_ = {};
}

void PictureReports::ApplyConfiguredChoixImage(std::optional<int> item)
{
    // A missing or out-of-range item leaves the choice as it was: with the four items, 0 to 3 are
    // taken and 4 is ignored.
    if (item && *item >= 0 && *item < ChoixImage->Count())
        ChoixImage->SetItemIndex(*item);
}

} // namespace ondrel::app
