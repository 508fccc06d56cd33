// The bench window's display tests on the simulated two-chip board: the Digole streams byte for byte on
// either channel, the OLEDs' text in their memory and on the right bus, the LCD behind its expander, and
// the picture writers with generated picture files, sent in slices from the event loop.
#include "bench_window.h"

#include "tools/rendaxtest/picture_stream.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <unistd.h>

namespace ondrel::testing {
namespace {

using ::testing::Contains;
using ::testing::Not;

// A string literal's bytes, zero bytes inside it included.
template <size_t N>
std::string Bytes(const char (&s)[N])
{
    return std::string(s, N - 1);
}

// The bytes each single-byte transfer to `address` carried, in order (acknowledged transfers only).
std::string SingleByteTransfers(const std::vector<sim::I2cEvent>& log, uint8_t address)
{
    std::string bytes;
    for (size_t i = 0; i + 2 < log.size(); ++i)
        if (log[i].kind == sim::I2cEvent::Kind::Start && log[i + 1].value == address && log[i + 1].ack &&
            log[i + 2].kind == sim::I2cEvent::Kind::Byte && log[i + 2].ack)
            bytes += static_cast<char>(log[i + 2].value);
    return bytes;
}

// The addresses the transactions on a bus were sent to.
std::set<uint8_t> AddressesOf(const std::vector<sim::I2cEvent>& log)
{
    std::set<uint8_t> addresses;
    for (size_t i = 0; i + 1 < log.size(); ++i)
        if (log[i].kind == sim::I2cEvent::Kind::Start && log[i + 1].kind == sim::I2cEvent::Kind::Byte)
            addresses.insert(log[i + 1].value);
    return addresses;
}

// Whatever is written to it, kept; it acknowledges everything.
class ByteRecorder final : public sim::I2cDevice {
public:
    bool write(uint8_t byte) override
    {
        std::lock_guard lock(mutex_);
        bytes_.push_back(byte);
        return true;
    }
    uint8_t read() override { return 0xFF; }
    std::vector<uint8_t> bytes()
    {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

private:
    std::mutex mutex_;
    std::vector<uint8_t> bytes_;
};

// The two-chip board with both channels started; the bus logs begin after that.
struct DisplayBench : StartedBench {
    explicit DisplayBench(sim::Scenario scenario = TwoChipBoard(), std::filesystem::path pictures = {})
        : StartedBench(std::move(scenario), std::move(pictures))
    {
        master().clearBusLog();
        aux().clearBusLog();
    }
    sim::Displays& masterDisplays() { return bench.bridge(0).displays(); }
    sim::Displays& auxDisplays() { return bench.bridge(1).displays(); }
    std::vector<std::string> logFrom(size_t from) { return bench.logFrom(from); }
};

const std::string masterScreen =
    Bytes("CL") + Bytes("BL\x64\0") + Bytes("CS0") + Bytes("DC1") + Bytes("SD0") + Bytes("SF\x12\0") +
    Bytes("TTTUNER SETUP\0") + "TRT" + Bytes("SF\x0a\0") + Bytes("TTFrequency: 1255MHz\0") + "TRT" +
    Bytes("TTSymbol Rate: 250kS/s\0") + "TRT" + Bytes("TTRF level: -45 dBm\0") + "TRT" + Bytes("TTMER:       18 dB\0") +
    "TRT" + "TRT" + Bytes("TTFrequency: 2395MHz\0") + "TRT" + Bytes("TTSymbol Rate: 2000kS/s\0") + "TRT" +
    Bytes("TTRF level: -75 dBm\0") + "TRT" + Bytes("TTMER:       10 dB\0") + "TRT" + Bytes("ESC\x3f\x3f\x3f\0") +
    Bytes("BGC\0\0");

TEST(BenchDigole, TheMasterScreensGoOutByteForByte)
{
    DisplayBench d;
    size_t from = d.bench.memo().size();
    const int64_t start = d.bench.clock.nowMicros();
    d.bench.c().TestDigoleMasterBtn->click();
    EXPECT_EQ(d.logFrom(from), std::vector<std::string>{"DigoleMaster init is OK"});
    EXPECT_EQ(SingleByteTransfers(d.master().busLog(), 0x4E), masterScreen);
    EXPECT_GE(d.bench.clock.nowMicros() - start, 1'000'000) << "a second before the colours";
    EXPECT_EQ(d.masterDisplays().digole->row(0).substr(0, 11), "TUNER SETUP");

    d.master().clearBusLog();
    from = d.bench.memo().size();
    d.bench.c().TestDigole26MasterBtn->click();
    EXPECT_EQ(d.logFrom(from), std::vector<std::string>{"DigoleMaster 2.6\" init is OK"});
    const std::string sent26 = SingleByteTransfers(d.master().busLog(), 0x4E);
    EXPECT_EQ(sent26.substr(0, 23), Bytes("CL") + Bytes("BL\x64\0") + Bytes("CS0") + Bytes("DC1") +
                                        Bytes("SD\x01\0") + "TRT" + Bytes("SF\x33\0"));

    d.master().clearBusLog();
    from = d.bench.memo().size();
    d.bench.c().WriteConstellBtn->click();
    EXPECT_TRUE(d.logFrom(from).empty()) << "the constellation logs nothing";
    const std::string frame = SingleByteTransfers(d.master().busLog(), 0x4E);
    EXPECT_EQ(frame.substr(0, 21), Bytes("CL") + Bytes("BL\x64\0") + Bytes("CS0") + Bytes("SD\x01\0") +
                                       Bytes("SF\x33\0") + Bytes("TP\x0a\0"));
    EXPECT_EQ(frame.substr(frame.size() - 53),
              Bytes("DR\x6e\x7f\xd2\xe3") + Bytes("LN\xa0\x7f\xa0\xe3") + Bytes("LN\x6e\xb1\xd2\xb1") +
                  Bytes("CC\xa0\xb1\x25\0\0") + Bytes("CC\x86\x97\x03\x01\0") + Bytes("CC\xba\x97\x03\x01\0") +
                  Bytes("CC\x86\xcc\x03\x01\0") + Bytes("CC\xba\xcc\x03\x01\0"));
    EXPECT_EQ(d.masterDisplays().digole->shapes().size(), 8u);
}

TEST(BenchDigole, AnAbsentAuxDisplayLogsBothBytesOfTheClear)
{
    DisplayBench d;
    const size_t from = d.bench.memo().size();
    d.bench.c().TestDigoleAuxBtn->click();
    EXPECT_EQ(d.logFrom(from), (std::vector<std::string>{"PB sending byte to DigoleAux: 67",
                                                          "PB sending byte to DigoleAux: 76",
                                                          "DigoleAux init is NOT OK"}));
    EXPECT_EQ(AddressesOf(d.aux().busLog()), std::set<uint8_t>{0x4E});
    EXPECT_TRUE(d.master().busLog().empty());
}

TEST(BenchDigole, TheAuxScreenOnAPresentDisplay)
{
    sim::Scenario s = TwoChipBoard();
    s.bridges[1].displays.digole = true;
    s.bridges[1].displays.lcdAddress = -1;
    DisplayBench d(s);
    const size_t from = d.bench.memo().size();
    d.bench.c().TestDigoleAuxBtn->click();
    EXPECT_EQ(d.logFrom(from), std::vector<std::string>{"DigoleAux init is OK"});
    const std::string sent = SingleByteTransfers(d.aux().busLog(), 0x4E);
    // No backlight, no pause, no colours: the master's screen without them.
    std::string expected = masterScreen;
    expected.erase(expected.size() - 12); // the colours
    expected.erase(2, 4);                    // the backlight
    EXPECT_EQ(sent, expected);
}

TEST(BenchOled, EachTestWritesItsScreenThroughItsChannel)
{
    DisplayBench d;
    size_t from = d.bench.memo().size();
    d.bench.c().TestOled1masterBtn->click();
    EXPECT_EQ(d.logFrom(from), (std::vector<std::string>{"OLED1_master SSD1306 init OK", "OLED1 CLS OK"}));
    sim::OledSsd1306& first = *d.masterDisplays().oled;
    EXPECT_TRUE(first.displayOn());
    EXPECT_EQ(first.textAt(42, 0, 2), "Tuner1");
    EXPECT_EQ(first.textAt(2, 3, 1), "Frequency: 1255MHz");
    EXPECT_EQ(first.textAt(2, 4, 1), "Symbol Rate: 250kS/s");
    EXPECT_EQ(first.textAt(2, 6, 1), "RF level:  -65 dBm");
    EXPECT_EQ(first.textAt(2, 7, 1), "MER:        20 dB");
    EXPECT_EQ(AddressesOf(d.master().busLog()), std::set<uint8_t>{0x78});

    d.master().clearBusLog();
    from = d.bench.memo().size();
    d.bench.c().TestOLED2AuxBtn->click();
    EXPECT_EQ(d.logFrom(from), (std::vector<std::string>{"OLED2_aux SSD1306 init OK", "OLED 2 CLS OK"}));
    sim::OledSsd1306& second = *d.auxDisplays().oled;
    EXPECT_EQ(second.textAt(42, 0, 2), "Tuner2");
    EXPECT_EQ(second.textAt(2, 3, 1), "Frequency: 2395MHz");
    EXPECT_EQ(second.textAt(2, 7, 1), "MER:        12 dB");
    EXPECT_EQ(AddressesOf(d.aux().busLog()), std::set<uint8_t>{0x7A}) << "every OLED byte at 0x7A on the aux bus";
    EXPECT_TRUE(d.master().busLog().empty());

    from = d.bench.memo().size();
    d.bench.c().TestOLED2MasterBtn->click();
    d.bench.c().TestOLED1AuxBtn->click();
    EXPECT_EQ(d.logFrom(from), (std::vector<std::string>{"Pb with OLED2_master SSD1306 init! NOT OK",
                                                          "Pb with OLED1_aux SSD1306 init! NOT OK"}));
}

TEST(BenchLcd, TheLinesShowAndAreClearedThreeSecondsLater)
{
    DisplayBench d;
    size_t from = d.bench.memo().size();
    d.bench.c().TestLCD8574ABtn->click();
    EXPECT_EQ(d.logFrom(from), std::vector<std::string>{"LCD init OK"});
    sim::Pcf8574Lcd& lcd = *d.auxDisplays().lcd;
    EXPECT_TRUE(lcd.fourBitInterface());
    EXPECT_TRUE(lcd.twoLines());
    EXPECT_TRUE(lcd.displayOn());
    EXPECT_FALSE(lcd.cursorOn());
    EXPECT_TRUE(lcd.backlight());
    const auto clears = lcd.clears();
    ASSERT_EQ(clears.size(), 2u) << "the initialisation's and the test's";
    EXPECT_EQ(clears[1].before, (std::vector<std::string>{"coucou", "cela fonctionne?", "", "efface dans 3 sec"}));
    EXPECT_GE(clears[1].micros - clears[1].lastDataMicros, 3'000'000);
    EXPECT_EQ(lcd.rows(), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(lcd.address(), 0x00) << "home";
    EXPECT_EQ(AddressesOf(d.aux().busLog()), std::set<uint8_t>{0x7E});

    from = d.bench.memo().size();
    d.bench.c().TestLCD8574Btn->click();
    EXPECT_EQ(d.logFrom(from), std::vector<std::string>{"LCD init NOT OK!"});
}

// A picture file of `size` bytes: a 10-byte image command, then 320 x 240 pixels of three bytes.
std::vector<uint8_t> WritePictureFile(const std::filesystem::path& folder, size_t size)
{
    std::vector<uint8_t> bytes = {'E', 'D', 'I', 'M', '3', 0, 0, 255, 65, 240};
    for (size_t i = 0; bytes.size() < size; ++i)
        bytes.push_back(static_cast<uint8_t>((i * 7 + i / 960) & 0x3F));
    bytes.resize(size);
    std::ofstream out(folder / rendaxtest::PictureFileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

class PictureFolder {
public:
    PictureFolder()
        : path(std::filesystem::temp_directory_path() / ("rendaxtest-pictures-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path);
    }
    ~PictureFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// The two-chip board with a recorder in place of the master's Digole display.
struct PictureBench : DisplayBench {
    explicit PictureBench(const std::filesystem::path& folder) : DisplayBench(WithoutMasterDigole(), folder)
    {
        master().attach(0x4E, recorder);
    }
    static sim::Scenario WithoutMasterDigole()
    {
        sim::Scenario s = TwoChipBoard();
        s.bridges[0].displays.digole = false;
        return s;
    }
    // Runs the event loop until the picture is sent; the number of turns it took.
    int sendPicture()
    {
        int turns = 0;
        while (bench.form->pictureWriter().busy()) {
            QCoreApplication::processEvents();
            ++turns;
        }
        return turns;
    }
    std::shared_ptr<ByteRecorder> recorder = std::make_shared<ByteRecorder>();
};

TEST(BenchPicture, AShortOrMissingFileSendsNothing)
{
    PictureFolder folder;
    PictureBench d(folder.path);
    const std::string name = rendaxtest::PictureFileName;
    size_t from = d.bench.memo().size();
    d.bench.c().WritePicture24Btn->click();
    EXPECT_EQ(d.logFrom(from), (std::vector<std::string>{"on ouvre le fichier: " + name, "Error opening reading " + name,
                                                          "Digole PB sending picture: "}));

    WritePictureFile(folder.path, rendaxtest::PictureBytes - 1);
    for (QPushButton* button : {d.bench.c().WritePicture24Btn, d.bench.c().WritePicture26Btn}) {
        from = d.bench.memo().size();
        button->click();
        EXPECT_FALSE(d.bench.form->pictureWriter().busy());
        EXPECT_EQ(d.logFrom(from),
                  (std::vector<std::string>{"on ouvre le fichier: " + name, "On va lire " + name,
                                            "de longueur: 230409octets", "lecture de data insuffisante : 230409",
                                            "Digole PB sending picture: "}));
    }
    EXPECT_TRUE(d.recorder->bytes().empty());
    EXPECT_TRUE(d.master().busLog().empty());
}

TEST(BenchPicture, ALongerFileSendsItsFirst230410BytesInSlices)
{
    PictureFolder folder;
    std::vector<uint8_t> bytes = WritePictureFile(folder.path, rendaxtest::PictureBytes + 1);
    PictureBench d(folder.path);
    const size_t from = d.bench.memo().size();
    d.bench.c().WritePicture24Btn->click();
    ASSERT_TRUE(d.bench.form->pictureWriter().busy()) << "sent from the event loop";
    EXPECT_FALSE(d.bench.c().TestNIMBtn->isEnabled());
    EXPECT_FALSE(d.bench.c().WritePicture26Btn->isEnabled());
    EXPECT_FALSE(d.bench.c().CBoxLed[0]->isEnabled());
    EXPECT_TRUE(d.bench.c().BtnQuit->isEnabled());
    EXPECT_TRUE(d.bench.c().BtnCloseA->isHidden() && d.bench.c().BtnCloseA->isEnabled()) << "open state kept";
    EXPECT_GT(d.sendPicture(), 10);

    bytes.pop_back();
    EXPECT_EQ(d.recorder->bytes(), bytes);
    EXPECT_EQ(d.logFrom(from),
              (std::vector<std::string>{"on ouvre le fichier: " + std::string(rendaxtest::PictureFileName),
                                        "On va lire " + std::string(rendaxtest::PictureFileName),
                                        "de longueur: 230411octets", "on \u00e9crit les octets dans le Digole"}));
    EXPECT_TRUE(d.bench.c().TestNIMBtn->isEnabled());
    EXPECT_TRUE(d.bench.c().WritePicture26Btn->isEnabled());
    EXPECT_TRUE(d.bench.c().CBoxLed[0]->isEnabled());
}

TEST(BenchPicture, The26InchWriterSetsTheScreenUpFirst)
{
    PictureFolder folder;
    const std::vector<uint8_t> bytes = WritePictureFile(folder.path, rendaxtest::PictureBytes);
    PictureBench d(folder.path);
    d.bench.c().WritePicture26Btn->click();
    d.sendPicture();
    const std::string setUp = Bytes("CL") + Bytes("BL\x64\0") + Bytes("CS0") + Bytes("DC1") + Bytes("SD\x01\0");
    std::vector<uint8_t> expected(setUp.begin(), setUp.end());
    expected.insert(expected.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(d.recorder->bytes(), expected);
}

TEST(BenchPicture, QuitEndsAPictureOnItsWay)
{
    PictureFolder folder;
    WritePictureFile(folder.path, rendaxtest::PictureBytes);
    PictureBench d(folder.path);
    d.bench.c().WritePicture24Btn->click();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    d.bench.c().BtnQuit->click();
    EXPECT_FALSE(d.bench.form->pictureWriter().busy());
    EXPECT_EQ(d.bench.terminations, 1);
    EXPECT_FALSE(d.bench.anyOpen());
    const size_t sent = d.recorder->bytes().size();
    EXPECT_GT(sent, 0u);
    EXPECT_LT(sent, rendaxtest::PictureBytes);
    QCoreApplication::processEvents();
    EXPECT_EQ(d.recorder->bytes().size(), sent);
}

} // namespace
} // namespace ondrel::testing
