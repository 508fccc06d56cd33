/*
 * Declares a driver library whose devices exist only in a scenario. The object owns the clock and
 * the board, and keeps a table of open handles that links the driver-style calls to a bridge and
 * one of its channels. A caller gets a handle from open(), passes it to the later calls and gives
 * it up with close().
 */
#pragma once
// The bridge driver library over the simulated board: the simulated back-end of hardware/d2xx's API.
#include "hardware/d2xx/library.h"

#include "sim/board.h"

#include <map>
#include <memory>
#include <mutex>

namespace ondrel::sim {

class SimLibrary final : public d2xx::Library {
public:
    // Runs the board on the program's installed clock.
    static std::unique_ptr<SimLibrary> create(const sim::Scenario& scenario, std::string& error);
    // The board's time is the given one (tests pass their own).
    SimLibrary(std::unique_ptr<sim::Time> time, std::unique_ptr<sim::Board> board);
    ~SimLibrary() override;

    // Direct access to the board, past the handle table and its mutex; the reference lasts only as
    // long as this library object.
    sim::Board& board() { return *board_; }

    d2xx::Status deviceCount(uint32_t& count) override;
    d2xx::Status serialNumber(uint32_t index, std::string& serial) override;
    d2xx::Status description(uint32_t index, std::string& description) override;
    d2xx::Status createDeviceInfoList(uint32_t& count) override;
    d2xx::Status deviceInfoDetail(uint32_t index, d2xx::DeviceDetail& detail) override;
    d2xx::Status open(uint32_t index, d2xx::Handle& handle) override;
    d2xx::Status close(d2xx::Handle handle) override;
    d2xx::Status read(d2xx::Handle handle, uint8_t* buffer, uint32_t n, uint32_t& got) override;
    // Like read(), but also reports a gap in channel B's stream.
    d2xx::Status readStream(d2xx::Handle handle, uint8_t* buffer, uint32_t n, uint32_t& got,
                            d2xx::StreamGap& gap) override;
    d2xx::Status write(d2xx::Handle handle, const uint8_t* buffer, uint32_t n, uint32_t& written) override;
    d2xx::Status resetDevice(d2xx::Handle handle) override;
    d2xx::Status purge(d2xx::Handle handle, uint32_t mask) override;
    d2xx::Status setTimeouts(d2xx::Handle handle, uint32_t readMs, uint32_t writeMs) override;
    d2xx::Status queueStatus(d2xx::Handle handle, uint32_t& bytes) override;
    d2xx::Status streamBytesArrived(d2xx::Handle handle, uint64_t& bytes, bool& counted) override;
    d2xx::Status stopInTask(d2xx::Handle handle) override;
    d2xx::Status restartInTask(d2xx::Handle handle) override;
    d2xx::Status setLatencyTimer(d2xx::Handle handle, uint8_t ms) override;
    d2xx::Status setBitMode(d2xx::Handle handle, uint8_t mask, uint8_t mode) override;
    d2xx::Status setUsbParameters(d2xx::Handle handle, uint32_t inSize, uint32_t outSize) override;
    d2xx::Status driverVersion(d2xx::Handle handle, uint32_t& version) override;
    d2xx::Status libraryVersion(uint32_t& version) override;
    d2xx::Status eepromUserAreaSize(d2xx::Handle handle, uint32_t& size) override;
    d2xx::Status eepromUserAreaRead(d2xx::Handle handle, uint8_t* buffer, uint32_t n, uint32_t& got) override;

private:
    // What a handle stands for. The bridge pointer is borrowed, so erasing an entry frees no
    // bridge.
    struct Open {
        uint32_t index;
        sim::Bridge* bridge; // nullptr for an unrelated device
        char channel;
    };
    // Looks a handle up; status 1 for an unknown handle, 4 when its bridge has gone.
    d2xx::Status find(d2xx::Handle handle, Open& open);
    // Runs onA with a ChannelA& or onB with a ChannelB&, outside the lock; both return true for
    // success. Defined in the .cpp, which suffices while it is called only there.
    template <typename A, typename B>
    d2xx::Status onChannel(d2xx::Handle handle, A&& onA, B&& onB);

    // Declared before board_ so that it is destroyed after it: the board that create() builds runs
    // on this clock.
    std::unique_ptr<sim::Time> time_;
    std::unique_ptr<sim::Board> board_;
    // Guards open_ and nextHandle_, not the board or its channels.
    std::mutex mutex_;
    std::map<d2xx::Handle, Open> open_;
    // Counts up with each successful open, so a handle just closed is not given to the next
    // device.
    d2xx::Handle nextHandle_ = 0x1F40;
};

} // namespace ondrel::sim
