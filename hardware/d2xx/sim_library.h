#pragma once
// The driver library over the simulated board.
#include "library.h"

#include "sim/board.h"

#include <map>
#include <memory>
#include <mutex>

namespace ondrel::d2xx {

class SimLibrary final : public Library {
public:
    // Runs the board on the program's installed clock.
    static std::unique_ptr<SimLibrary> create(const sim::Scenario& scenario, std::string& error);
    // The board's time is the given one (tests pass their own).
    SimLibrary(std::unique_ptr<sim::Time> time, std::unique_ptr<sim::Board> board);
    ~SimLibrary() override;

    sim::Board& board() { return *board_; }

    Status deviceCount(uint32_t& count) override;
    Status serialNumber(uint32_t index, std::string& serial) override;
    Status description(uint32_t index, std::string& description) override;
    Status createDeviceInfoList(uint32_t& count) override;
    Status deviceInfoDetail(uint32_t index, DeviceDetail& detail) override;
    Status open(uint32_t index, Handle& handle) override;
    Status close(Handle handle) override;
    Status read(Handle handle, uint8_t* buffer, uint32_t n, uint32_t& got) override;
    Status write(Handle handle, const uint8_t* buffer, uint32_t n, uint32_t& written) override;
    Status resetDevice(Handle handle) override;
    Status purge(Handle handle, uint32_t mask) override;
    Status setTimeouts(Handle handle, uint32_t readMs, uint32_t writeMs) override;
    Status queueStatus(Handle handle, uint32_t& bytes) override;
    Status stopInTask(Handle handle) override;
    Status restartInTask(Handle handle) override;
    Status setLatencyTimer(Handle handle, uint8_t ms) override;
    Status setBitMode(Handle handle, uint8_t mask, uint8_t mode) override;
    Status setUsbParameters(Handle handle, uint32_t inSize, uint32_t outSize) override;
    Status driverVersion(Handle handle, uint32_t& version) override;
    Status libraryVersion(uint32_t& version) override;
    Status eepromUserAreaSize(Handle handle, uint32_t& size) override;
    Status eepromUserAreaRead(Handle handle, uint8_t* buffer, uint32_t n, uint32_t& got) override;

private:
    struct Open {
        uint32_t index;
        sim::Bridge* bridge; // nullptr for an unrelated device
        char channel;
    };
    // Looks a handle up; status 1 for an unknown handle, 4 when its bridge has gone.
    Status find(Handle handle, Open& open);
    template <typename A, typename B>
    Status onChannel(Handle handle, A&& onA, B&& onB);

    std::unique_ptr<sim::Time> time_;
    std::unique_ptr<sim::Board> board_;
    std::mutex mutex_;
    std::map<Handle, Open> open_;
    Handle nextHandle_ = 0x1F40;
};

} // namespace ondrel::d2xx
