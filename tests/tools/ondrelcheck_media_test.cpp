// The checker's "Directshow" check and sample players on the real GStreamer registry: every element
// found; registries that lack some (in a child run of this program, whose registry is its own); the
// stream source element installed by filtersetup; the three samples played, looped, missing and corrupt;
// the QSL picture; and the program's own volume.
#include "check_window.h"

#include "support/child_process.h"
#include "tools/ondrelcheck/media_check.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <glib.h>
#include <jpeglib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

namespace ondrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// A folder of its own for one test, removed with its contents when the object ends. Keep one
// object per folder, since the destructor removes whatever path names.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the six X characters inside the buffer, so name has to be a writable
        // string and is read again only after the call succeeded. On failure path stays empty.
        std::string name = (fs::temp_directory_path() / "ondrelcheck-XXXXXX").string();
        path = ::mkdtemp(name.data()) ? fs::path(name) : fs::path();
    }
    ~TempFolder()
    {
        // The overload with an error code keeps a failed removal from throwing a filesystem error
        // out of the destructor.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

// ONDREL_TEST_DATA has to be set before a test that uses the samples runs, because a path cannot
// be built from the null that getenv returns otherwise.
fs::path TestData(const char* name) { return fs::path(std::getenv("ONDREL_TEST_DATA")) / name; }

// Writes at most the first bytes of the source. gcount trims the buffer to what was really read,
// so a shorter source is copied whole without zero padding and an unreadable one gives an empty
// file. The looping test asks for 188 * 300 = 56,400 bytes, which is 300 whole transport stream
// packets.
void CopyPart(const fs::path& from, const fs::path& to, size_t bytes)
{
    std::ifstream in(from, std::ios::binary);
    std::string data(bytes, '\0');
    in.read(data.data(), static_cast<std::streamsize>(bytes));
    data.resize(static_cast<size_t>(in.gcount()));
    // The unnamed stream is closed at the end of this statement, so the data is in the file before
    // the caller goes on.
    std::ofstream(to, std::ios::binary) << data;
}

void WriteNoise(const fs::path& to, size_t bytes)
{
    // The fixed seed gives the same bytes on each run, so a failure with noise can be repeated.
    std::mt19937 random(7);
    std::string data(bytes, '\0');
    for (char& c : data)
        c = static_cast<char>(random());
    std::ofstream(to, std::ios::binary) << data;
}

// A small JPEG picture (libjpeg), for the QSL file.
void WriteJpeg(const fs::path& to, int width, int height)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The error manager has to be in place before jpeg_create_compress, which already reports its
    // own errors through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    FILE* file = std::fopen(to.c_str(), "wb");
    // A failed assertion returns from this helper only; the test that called it carries on.
    ASSERT_TRUE(file);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults are chosen from the input colour space, so in_color_space must be set before
    // this call.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    // One grey row serves for the whole picture: 64 pixels wide makes 64 * 3 = 192 bytes of 0x80.
    // jpeg_write_scanlines advances next_scanline, and that ends the loop below.
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3, 0x80);
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    // Finishing writes out the buffered data and the end marker, so it has to come before fclose.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

// Runs the main thread's events until `done` or the time is up (a guard against a hang).
bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20))
{
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns as soon as nothing is pending, so this short sleep keeps the loop
        // from using a whole core while other threads work.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The condition is asked once more after the loop, so success on the last turn still counts. A
    // predicate that keeps state must therefore stand one extra call after it has returned true.
    return done();
}

// Gathers the lamps' tags in the order given, so a single comparison shows the state of the whole
// group when it fails. The tests expect 1 for green and 0 for red.
std::vector<int> Lamps(std::initializer_list<widgets::ImageLed*> leds)
{
    std::vector<int> tags;
    for (widgets::ImageLed* led : leds)
        tags.push_back(led->Tag());
    return tags;
}

// A window whose working folder is a temporary one holding the samples under their names.
struct MediaWindow {
    explicit MediaWindow(const std::function<void(const fs::path&)>& fill = {})
    {
        // The files are written before the window is built, so the checker finds them from its
        // start. Without a fill function the folder stays empty.
        if (fill)
            fill(folder.path);
        ondrelcheck::CheckerSetup setup;
        setup.workingFolder = folder.path;
        window = std::make_unique<CheckWindow>(Rendax(5), std::move(setup));
    }
    ondrelcheck::FrmMainControls& c() { return window->c(); }
    // Declared before the window, so it is destroyed after it: the files stay in place until the
    // window and its players are gone.
    TempFolder folder;
    std::unique_ptr<CheckWindow> window;
};

void Samples(const fs::path& folder)
{
    fs::copy_file(TestData("mpeg2_mpa.ts"), folder / "REFTEST.TS");
    fs::copy_file(TestData("h264_aac.ts"), folder / "H264AAC.TS");
    fs::copy_file(TestData("h265_ac3.ts"), folder / "H265AC3.TS");
}

TEST(CheckerMedia, TheRealRegistryHasEveryElementAndThePlayButtonsOpen)
{
    MediaWindow m(Samples);
    // The check does its work inside the click, so the log and the lamps are read straight
    // afterwards without running the event loop.
    m.c().TestDirectshowBtn->click();
    const auto log = m.window->memo();
    EXPECT_EQ(Lamps({m.c().LedAudioCard, m.c().USRCled, m.c().DemuxLed, m.c().LavLed}), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_TRUE(m.window->state().FiltersUsable);
    for (QPushButton* b : {m.c().PlayMpeg2Btn, m.c().PlayH264Btn, m.c().PlayH265Btn})
        EXPECT_TRUE(b->isEnabled());
    EXPECT_TRUE(InOrder(log, {"------ Audio output detection ------", "1 Sound output(s) found", "product name :null output (ONDREL_AUDIO=none)",
                              "Stereo", "left volume = 65535 , right volume = 65535",
                              "------ Search for Directshow filters and codecs ------", "Filter graph creation success.",
                              "OK :\"Universal Source\" filter found.", "OK : \"Universal Source\" filter added.",
                              "OK :\"MPEG-2 Demultiplexer\" filter added.",
                              "OK :\"LAV splitter Source\" filter found (filesrc + tsdemux).",
                              "OK :\"LAV splitter Source\" filter added."}));
    for (const char* format : {"MPEG-2 video", "H.264 video", "H.265 video"})
        EXPECT_THAT(log, Contains(HasSubstr(std::string("OK :\"LAV video decoder\" filter found for ") + format)));
    for (const char* format : {"MPEG audio", "AAC audio", "AC-3 audio"})
        EXPECT_THAT(log, Contains(HasSubstr(std::string("OK :\"LAV audio decoder\" filter found for ") + format)));
    // Half volume on both sides of the program's own output.
    EXPECT_EQ(m.window->audio.VolumeWord(), 0x80008000u);
    EXPECT_TRUE(m.c().AudioLevelBar->isEnabled());
    // No QSL file: the built-in picture.
    EXPECT_EQ(CheckWindow::lamp(m.c().LedQSL), 0);
    EXPECT_FALSE(m.c().Image7->isHidden());
}

TEST(CheckerMedia, WithoutASoundOutputThePlayButtonsStayOff)
{
    TempFolder folder;
    ondrelcheck::CheckerSetup setup;
    setup.workingFolder = folder.path;
    // An empty list stands in for a machine without sound, whatever outputs the real one has.
    setup.soundOutputs = [] { return std::vector<ondrelcheck::SoundOutput>{}; };
    CheckWindow w(Rendax(5), std::move(setup));
    w.c().TestDirectshowBtn->click();
    EXPECT_TRUE(w.logged("no Sound output/card/driver not found "));
    EXPECT_EQ(CheckWindow::lamp(w.c().LedAudioCard), 0);
    // The codec lamp is green here, which shows that the missing sound output by itself is enough
    // to keep the play buttons off.
    EXPECT_EQ(CheckWindow::lamp(w.c().LavLed), 1);
    EXPECT_FALSE(w.c().PlayMpeg2Btn->isEnabled());
    EXPECT_FALSE(w.c().AudioLevelBar->isEnabled());
}

TEST(CheckerMedia, TheQslPictureIsTheUsersWhenItReads)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> write;
        int lamp;
        bool builtInShown;
        bool reasonLogged;
    };
    const Case cases[] = {
        {"a JPEG", [](const fs::path& f) { WriteJpeg(f, 64, 40); }, 1, false, false},
        {"noise", [](const fs::path& f) { WriteNoise(f, 5000); }, 0, true, true},
        {"a cut JPEG",
         [](const fs::path& f) {
             // Cutting the file in half leaves a proper JPEG start with the rest gone, so a look
             // at the first bytes alone would not pass this case.
             WriteJpeg(f, 64, 40);
             fs::resize_file(f, fs::file_size(f) / 2);
         },
         0, true, true},
        {"empty", [](const fs::path& f) { std::ofstream{f}; }, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaWindow m([&](const fs::path& folder) { c.write(folder / "ZorvelQSL.jpg"); });
        m.c().TestDirectshowBtn->click();
        EXPECT_EQ(CheckWindow::lamp(m.c().LedQSL), c.lamp);
        EXPECT_EQ(!m.c().Image7->isHidden(), c.builtInShown);
        // The two images are opposites: the user's picture is visible exactly when the built-in
        // one is hidden.
        EXPECT_EQ(!m.c().Image5->isHidden(), !c.builtInShown);
        bool reason = false;
        for (const std::string& l : m.window->memo())
            reason = reason || l.starts_with("ZorvelQSL.jpg cannot be read as a JPEG picture: ");
        EXPECT_EQ(reason, c.reasonLogged);
    }
}

// Holds pointers to members rather than widgets, so the table needs no window and is applied to
// the controls of the one under test.
struct PlayCase {
    const char* name;
    QPushButton* ondrelcheck::FrmMainControls::*button;
    std::vector<widgets::ImageLed* ondrelcheck::FrmMainControls::*> lamps; // play, audio, video
};

TEST(CheckerMedia, EachSamplePlaysItsPicturesAndSound)
{
    using C = ondrelcheck::FrmMainControls;
    const PlayCase cases[] = {
        {"MPEG-2 + MPEG audio", &C::PlayMpeg2Btn, {&C::LedPlayMpeg2, &C::LedMpegAudio, &C::LedMpegVideo}},
        {"H.264 + AAC", &C::PlayH264Btn, {&C::LedPlayH264, &C::LedAACaudio, &C::LedH264video}},
        {"H.265 + AC-3", &C::PlayH265Btn, {&C::LedPlayH265, &C::LedAC3audio, &C::LedH265video}},
    };
    MediaWindow m(Samples);
    m.c().TestDirectshowBtn->click();
    for (const PlayCase& pc : cases) {
        SCOPED_TRACE(pc.name);
        (m.c().*pc.button)->click();
        // Starting one sample turns off all three play buttons, its own included, until Stop is
        // pressed.
        for (QPushButton* b : {m.c().PlayMpeg2Btn, m.c().PlayH264Btn, m.c().PlayH265Btn})
            EXPECT_FALSE(b->isEnabled());
        // The lamps are polled because they turn green from events handled after the click, once
        // the sample really plays.
        const auto green = [&] {
            for (auto lamp : pc.lamps)
                if ((m.c().*lamp)->Tag() != 1)
                    return false;
            return true;
        };
        EXPECT_TRUE(RunUntil(green));
        EXPECT_TRUE(m.c().Timer1->isActive());
        // The position moves on.
        const int first = m.c().positionVideotxt->text().toInt();
        EXPECT_TRUE(RunUntil([&] { return m.c().positionVideotxt->text().toInt() > first; }));
        EXPECT_TRUE(m.c().StopTSbtn->isEnabled());
        // Stop has to come before the next case: a click on a disabled button does nothing, so the
        // next sample would not start.
        m.c().StopTSbtn->click();
        EXPECT_FALSE(m.c().Timer1->isActive());
        EXPECT_TRUE(m.c().PlayMpeg2Btn->isEnabled());
    }
    // Read after the last Stop, so the duration must stay on display when playing ends.
    EXPECT_GT(m.c().durationTxt->text().toInt(), 0);
}

// Counts GStreamer's critical warnings (a failed precondition inside the library) while it lives.
class GstCriticals {
public:
    // The fatal and recursion flags are part of the mask because GLib matches them too; without
    // them a critical message marked fatal would miss this handler. GLib keeps the pointer to this
    // object until the destructor removes the handler.
    GstCriticals()
        : id_(g_log_set_handler("GStreamer", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                                &GstCriticals::Count, this))
    {
    }
    ~GstCriticals() { g_log_remove_handler("GStreamer", id_); }
    std::vector<std::string> messages() const
    {
        // GStreamer may log from its streaming threads, so the list is copied under the lock that
        // Count also takes.
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    // Static because GLib calls it as a plain C function; the object comes back through the last
    // argument. A null message is kept as an empty string, so it still counts.
    static void Count(const gchar*, GLogLevelFlags, const gchar* message, gpointer self)
    {
        auto* me = static_cast<GstCriticals*>(self);
        std::lock_guard lock(me->mutex_);
        me->messages_.emplace_back(message ? message : "");
    }
    guint id_;
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
};

TEST(CheckerMedia, AShortSampleLoopsWithoutCriticalWarnings)
{
    // Created before the window, so the handler is in place before the pipeline exists and stays
    // until the window is gone.
    GstCriticals criticals;
    // About the first second of the MPEG-2 sample.
    MediaWindow m([](const fs::path& folder) { CopyPart(TestData("mpeg2_mpa.ts"), folder / "REFTEST.TS", 188 * 300); });
    m.c().TestDirectshowBtn->click();
    m.c().PlayMpeg2Btn->click();
    // Two loops: each goes back to the start and plays forward again (new caps reach the video sink).
    int loops = 0;
    // A position lower than the one before counts as a loop. With readings 300, 800, 0, 400, 100,
    // the 0 makes one loop and the 100 makes two, and as 100 is above 0 the wait ends there.
    int previous = 0;
    EXPECT_TRUE(RunUntil([&] {
        const int at = m.c().positionVideotxt->text().toInt();
        if (at < previous)
            ++loops;
        previous = at;
        return loops >= 2 && at > 0;
    }));
    EXPECT_TRUE(m.c().Timer1->isActive());
    EXPECT_EQ(criticals.messages(), std::vector<std::string>{});
}

TEST(CheckerMedia, AMissingSampleIsTheBoxAndNothingElse)
{
    MediaWindow m;
    m.c().TestDirectshowBtn->click();
    // The buttons depend on the filters and the sound output, not on the sample files, so this one
    // is on although the folder is empty. A disabled button would ignore the click and show no
    // box.
    ASSERT_TRUE(m.c().PlayH265Btn->isEnabled());
    m.c().PlayH265Btn->click();
    EXPECT_EQ(m.window->messages, std::vector<std::string>{"File \"H265AC3.TS\" not found, we cannot test it"});
    EXPECT_FALSE(m.c().Timer1->isActive());
    EXPECT_FALSE(m.c().PlayMpeg2Btn->isEnabled());
    EXPECT_EQ(CheckWindow::lamp(m.c().LedPlayH265), 0);
}

TEST(CheckerMedia, ACorruptSampleStaysRedWithGStreamersError)
{
    MediaWindow m([](const fs::path& folder) { WriteNoise(folder / "H264AAC.TS", 100'000); });
    m.c().TestDirectshowBtn->click();
    m.c().PlayH264Btn->click();
    // Only the start of the line is compared, since the element's name and the error text after it
    // come from GStreamer.
    const auto errorLogged = [&] {
        for (const std::string& l : m.window->memo())
            if (l.starts_with("H264AAC.TS: GStreamer error from "))
                return true;
        return false;
    };
    EXPECT_TRUE(RunUntil(errorLogged));
    EXPECT_EQ(Lamps({m.c().LedPlayH264, m.c().LedAACaudio, m.c().LedH264video}), (std::vector<int>{0, 0, 0}));
    EXPECT_FALSE(m.c().Timer1->isActive());
    // Stop brings the play buttons back.
    m.c().StopTSbtn->click();
    EXPECT_TRUE(m.c().PlayH264Btn->isEnabled());
}

TEST(CheckerMedia, TheLevelBarSetsTheProgramsOwnVolume)
{
    MediaWindow m(Samples);
    m.c().TestDirectshowBtn->click();
    // The bar's value goes into both 16-bit halves of the volume word: 65535 is 0xFFFF, which
    // gives 0xFFFFFFFF.
    m.c().AudioLevelBar->setValue(65535);
    EXPECT_EQ(m.window->audio.VolumeWord(), 0xFFFFFFFFu);
    m.c().AudioLevelBar->setValue(0);
    EXPECT_EQ(m.window->audio.VolumeWord(), 0u);
    EXPECT_THAT(m.window->memo(), Not(Contains("audio level change error")));
}

// ---- Registries of their own, in a child run of this program ----

// The child's part: the media check, then its lamps and buttons on standard error.
TEST(CheckerMediaChild, RunsTheCheck)
{
    // RunChild sets this variable, so in an ordinary run of the whole program the test is skipped.
    if (!std::getenv("ONDREL_CHECK_CHILD"))
        GTEST_SKIP() << "run by the registry tests in a process of its own";
    MediaWindow m;
    m.c().TestDirectshowBtn->click();
    // The parent compares these lines as whole text, so their wording and the order of sound,
    // source, demultiplexer and codecs must match the strings in the registry tests.
    std::fprintf(stderr, "lamps %d %d %d %d\n", m.c().LedAudioCard->Tag(), m.c().USRCled->Tag(), m.c().DemuxLed->Tag(),
                 m.c().LavLed->Tag());
    std::fprintf(stderr, "play buttons %d\n", m.c().PlayMpeg2Btn->isEnabled() ? 1 : 0);
}

struct ChildRun {
    std::vector<std::string> lines;
    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

// Starts this same program again with a changed environment and returns its output lines.
// GStreamer reads its environment once per process, so another set of plugins needs another
// process.
ChildRun RunChild(std::vector<std::string> environment, std::vector<std::string> unset)
{
    TempFolder registry;
    environment.push_back("ONDREL_CHECK_CHILD=1");
    // A registry file that does not exist yet makes GStreamer scan the plugins afresh and leaves
    // the user's own cache untouched.
    environment.push_back("GST_REGISTRY=" + (registry.path / "registry.bin").string());
    ondrel::testing::ChildOptions options;
    options.captureStdout = true;
    options.unset = std::move(unset);
    // GStreamer prefers the variable with the version suffix, so one inherited from the caller
    // would override the registry set above.
    options.unset.push_back("GST_REGISTRY_1_0");
    // The link names the running executable, and the filter limits the child to its own test, so
    // it does not start further children.
    ChildProcess child(fs::read_symlink("/proc/self/exe").string(), {"--gtest_filter=CheckerMediaChild.*"},
                       environment, options);
    EXPECT_TRUE(child.started());
    EXPECT_EQ(child.wait(std::chrono::seconds(120)), 0);
    return {child.lines()};
}

// A folder of links to some of the system's plugins.
fs::path PluginLinks(const fs::path& folder, std::initializer_list<const char*> plugins)
{
    // Creating a symbolic link does not check its target, so a plugin absent from the system
    // folder shows up later as a missing element, not as an error here.
    fs::create_directories(folder);
    for (const char* p : plugins)
        fs::create_symlink(fs::path(ONDREL_GST_SYSTEM_PLUGINS) / p, folder / p);
    return folder;
}

TEST(CheckerMediaRegistry, MissingElementsAreRedAndKeepThePlayButtonsOff)
{
    struct Case {
        const char* name;
        std::initializer_list<const char*> plugins;
        std::vector<std::string> lines;
        std::string lamps;
    };
    // Without the demultiplexer two lamps are red, because the splitter is filesrc plus tsdemux
    // and fails with it: 1 1 0 0. Without decoders only the last one is: 1 1 1 0.
    const Case cases[] = {
        {"no demultiplexer",
         {"libgstcoreelements.so", "libgstlibav.so"},
         {"Cannot use the MPEG-2 Demultiplexer filter.", "Cannot add the \"MPEG-2 Demultiplexer\" filter."},
         "lamps 1 1 0 0"},
        {"no decoders",
         {"libgstcoreelements.so", "libgstmpegtsdemux.so"},
         {"OK :\"MPEG-2 Demultiplexer\" filter added.", "***>> Cannot find the \"LAV video decoder\" filter for H.264 video.",
          "***>> Cannot find the \"LAV audio decoder\" filter for AC-3 audio."},
         "lamps 1 1 1 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path links = PluginLinks(folder.path / "system", c.plugins);
        // Only the system plugin path is replaced, by the folder of links; GST_PLUGIN_PATH is left
        // as it is.
        const ChildRun run = RunChild({"GST_PLUGIN_SYSTEM_PATH=" + links.string()}, {"GST_PLUGIN_SYSTEM_PATH_1_0"});
        EXPECT_TRUE(InOrder(run.lines, c.lines));
        EXPECT_TRUE(run.has(c.lamps));
        EXPECT_TRUE(run.has("play buttons 0"));
    }
}

TEST(CheckerMediaRegistry, TheSourceElementInstalledByFiltersetupIsFoundWithoutAPluginPath)
{
    TempFolder root;
    const fs::path bin = root.path / "bin";
    const fs::path data = root.path / "data";
    fs::create_directories(bin);
    fs::create_directories(data);
    fs::copy_file(FILTERSETUP_EXECUTABLE, bin / "filtersetup");
    fs::copy_file(USRC_PLUGIN_FILE, bin / "libgstusrc.so");
    const std::vector<std::string> environment = {"HOME=" + (root.path / "home").string(), "XDG_DATA_HOME=" + data.string()};
    // With these unset GStreamer falls back to its default folders, which include the one for the
    // user's plugins under XDG_DATA_HOME. A system path that was set would replace those defaults
    // and hide the installed element.
    const std::vector<std::string> unset = {"GST_PLUGIN_PATH", "GST_PLUGIN_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH",
                                            "GST_PLUGIN_SYSTEM_PATH_1_0"};
    {
        // The setup run has a registry of its own, so the check that follows cannot draw on a
        // plugin list cached before or during the installation.
        TempFolder registry;
        ChildOptions options;
        options.unset = unset;
        std::vector<std::string> env = environment;
        env.push_back("GST_REGISTRY=" + (registry.path / "registry.bin").string());
        ChildProcess setup((bin / "filtersetup").string(), {}, env, options);
        ASSERT_TRUE(setup.started());
        // The installation must have ended successfully before the check starts, or the child
        // would scan a folder without the element.
        ASSERT_EQ(setup.wait(std::chrono::seconds(120)), 0);
    }
    const ChildRun run = RunChild(environment, unset);
    EXPECT_TRUE(run.has("OK :\"Universal Source\" filter found."));
    EXPECT_TRUE(run.has("lamps 1 1 1 1"));
    EXPECT_TRUE(run.has("play buttons 1"));
}

} // namespace
} // namespace ondrel::testing
