/*
 * Assembles simulated bridges from a scenario: for each one it loads the streams, then builds the
 * two channels, the front end with its carriers and the displays. Loading comes first, so a bad
 * stream file ends the build with a message and no board. Bridges keep the scenario's order, and
 * the device list refers to them by index.
 */
#include "board.h"

#include "calibration_encoder.h"
#include "default_clip.h"
#include "stream_file.h"
#include "ts_generator.h"

namespace ondrel::sim {

// Members are initialised in the order the class declares them, so channelA_ exists before the
// front end and the displays are attached to it. Moving it below them in the header would break
// that.
Bridge::Bridge(Time& time, const BridgeSetup& setup, std::vector<CarrierModel::Carrier> carriers)
    : setup_(setup), channelA_(time, setup), channelB_(time, {}, setup.tsByteRate, d2xx::streamRingBytes),
      frontEnd_(BuildFrontEnd(channelA_, time, setup.frontEnd)), displays_(AttachDisplays(channelA_, time, setup.displays))
{
    // The stream reaches the program as through the chip and the driver's ring.
    channelB_.setUsbPacing(true);
    // A board unplugged loses both channels at once.
    if (setup.unplugAtMicros >= 0) {
        channelA_.unplugAt(time.nowMicros() + setup.unplugAtMicros);
        channelB_.unplugAt(time.nowMicros() + setup.unplugAtMicros);
    }
    // An error given in the scenario wins; failing that the correction in the EEPROM record is
    // taken, and 0 without a valid record. A record of "0150" thus gives 1.5 ppm.
    const double loErrorPpm = setup.loErrorPpm.value_or(CalibrationPpmOf(setup.eepromUserArea).value_or(0.0));
    AttachCarriers(frontEnd_, channelA_, channelB_, time, setup.frontEnd.nimKind, loErrorPpm, std::move(carriers));
}

void Bridge::unplug()
{
    channelA_.unplug();
    channelB_.unplug();
}

std::unique_ptr<Board> Board::create(Time& time, const Scenario& scenario, std::string& error)
{
    std::unique_ptr<Board> board(new Board(time, scenario));
    for (size_t b = 0; b < board->scenario_.bridges.size(); ++b) {
        const BridgeSetup& setup = board->scenario_.bridges[b];
        std::vector<uint8_t> stream;
        std::string why;
        if (setup.tsFile.empty())
            stream = generateTestStream();
        else if (!ReadStreamFile(setup.tsFile, stream, why)) {
            error = "[bridge" + std::to_string(b) + "] ts_file: " + why;
            return nullptr;
        }
        // Each carrier plays its clip (the built-in one unless it names a file) at its own rate.
        std::vector<CarrierModel::Carrier> carriers;
        for (const CarrierSetup& carrier : setup.carriers) {
            std::vector<uint8_t> clip;
            const std::string name = "[carrier" + std::to_string(carrier.index) + "] ts_file";
            if (carrier.tsFile.empty()) {
                const auto embedded = DefaultClip();
                clip.assign(embedded.begin(), embedded.end());
            } else if (!ReadStreamFile(carrier.tsFile, clip, why)) {
                error = name + ": " + why;
                return nullptr;
            }
            auto looper = TsLooper::create(clip, carrier.usefulBitRate(), why);
            if (!looper) {
                error = name + ": " + why;
                return nullptr;
            }
            carriers.push_back({carrier, std::move(looper)});
        }
        auto bridge = std::make_unique<Bridge>(time, setup, std::move(carriers));
        // The bridge's own stream becomes the source just when the front end holds no carrier. It
        // is read and checked either way.
        if (!bridge->frontEnd().carrier)
            bridge->channelB().setSource(std::move(stream));
        board->bridges_.push_back(std::move(bridge));
    }
    return board;
}

Bridge* Board::bridgeOf(uint32_t deviceIndex)
{
    if (deviceIndex >= scenario_.devices.size())
        return nullptr;
    // A negative index marks a device that belongs to no bridge.
    const int b = scenario_.devices[deviceIndex].bridge;
    if (b < 0 || static_cast<size_t>(b) >= bridges_.size())
        return nullptr;
    return bridges_[b].get();
}

} // namespace ondrel::sim
