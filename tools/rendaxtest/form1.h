#pragma once
// The test bench window ("Test My Rendax version 2.3 "): the log, the board's name and class, and the
// master (Panel2) and aux (Panel3) sides with every control of the bench. It builds the panels and
// wires the areas that hold the handlers: the devices' open and close, the device scan, the device-B
// watch of the timer, the I2C set-up, the NIM test with its initialisations and link test, the board's
// LNB, tone, LED and GPIO lines, the display tests, the picture writers and the exit.
#include "bench_controls.h"
#include "bench_exit.h"
#include "bench_io.h"
#include "bench_state.h"
#include "board_lines.h"
#include "channel_buttons.h"
#include "device_b_watch.h"
#include "device_scan.h"
#include "display_tests.h"
#include "front_end_inits.h"
#include "i2c_setup.h"
#include "link_test.h"
#include "nim_test.h"
#include "picture_writer.h"

#include "hardware/bench/d2xx_4_i2c.h"
#include "hardware/bench/d2xx_unit_4devices.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QKeyEvent;

namespace ondrel::rendaxtest {

// How the window shows modal messages and ends the program; tests put recorders in.
using MessageFunction = std::function<void(const std::string&)>;
using TerminateFunction = std::function<void()>;

class TForm1 final : public QWidget {
public:
    // `pictureFolder` holds the Digole picture file (the working folder unless given).
    explicit TForm1(hw::D2XXUnit4devices& devices, MessageFunction message = {}, TerminateFunction terminate = {},
                    std::filesystem::path pictureFolder = std::filesystem::current_path());
    // The window's destruction runs the exit (once).
    ~TForm1() override;

    // The start: the library check, the device scan, the window's size.
    void FormShow();
    // Every key typed into the log is discarded.
    bool Memo1KeyPress(QKeyEvent* key);
    void Timer1Timer() { watch_->Timer1Timer(); }
    void InitNIM_I2CBtnClick() { i2cSetup_->InitNIM_I2CBtnClick(); }
    void InitExt_I2CBtnClick() { i2cSetup_->InitExt_I2CBtnClick(); }
    void ClearErrBtnClick() { i2cSetup_->ClearErrBtnClick(); }
    // A picture on its way ends first.
    void BtnQuitClick();
    void TestNIMBtnClick() { nimTest_->TestNIMBtnClick(); }

    ChannelButtons& channelButtons() { return *buttons_; }
    NimTest& nimTest() { return *nimTest_; }
    FrontEndInits& frontEndInits() { return *inits_; }
    LinkTest& linkTest() { return *linkTest_; }
    BoardLines& boardLines() { return *lines_; }
    DisplayTests& displayTests() { return *displays_; }
    PictureWriter& pictureWriter() { return *pictures_; }
    BenchState& state() { return state_; }
    Form1Controls& controls() { return c_; }
    hw::D2XXUnit4devices& devices() { return devices_; }
    hw::D2xx4I2C& i2c() { return i2c_; }

    // One line to the log (also written to standard error).
    void Memo1Add(const std::string& line);
    std::vector<std::string> memoLines() const;
    // A modal message (or the recorder), also written to standard error.
    void ShowMessage(const std::string& text);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPanels();
    // The window as large as its panel needs, or as the screen has room for (it then scrolls).
    void FitToScreen();
    void buildMasterPanel();
    void buildAuxPanel();
    void wireHandlers();

    hw::D2XXUnit4devices& devices_;
    hw::D2xx4I2C i2c_;
    MessageFunction message_;
    TerminateFunction terminate_;
    BenchState state_;
    Form1Controls c_;
    BenchIo io_;
    std::unique_ptr<ChannelButtons> buttons_;
    std::unique_ptr<DeviceScan> scan_;
    std::unique_ptr<DeviceBWatch> watch_;
    std::unique_ptr<BoardLines> lines_;
    std::unique_ptr<FrontEndInits> inits_;
    std::unique_ptr<LinkTest> linkTest_;
    std::unique_ptr<NimTest> nimTest_;
    std::unique_ptr<DisplayTests> displays_;
    std::unique_ptr<PictureWriter> pictures_;
    std::unique_ptr<BenchExit> exit_;
    std::unique_ptr<I2cSetup> i2cSetup_;
    bool shown_ = false;
};

} // namespace ondrel::rendaxtest
