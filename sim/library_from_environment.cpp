#include "library_from_environment.h"

#include "hardware/d2xx/ftdi_library.h"
#include "sim/scenario.h"
#include "sim/sim_library.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ondrel::sim {

using d2xx::DeviceDetail;
using d2xx::Handle;
using d2xx::Library;
using d2xx::Status;
namespace status = d2xx::status;

namespace {

// A library whose every call fails: what the program sees when the driver library cannot be loaded.
class AbsentLibrary final : public Library {
public:
    // As in most calls here, the output argument is left untouched, so a caller must look at the
    // status before using it.
    Status deviceCount(uint32_t&) override { return status::otherError; }
    Status serialNumber(uint32_t, std::string&) override { return status::otherError; }
    Status description(uint32_t, std::string&) override { return status::otherError; }
    Status createDeviceInfoList(uint32_t&) override { return status::otherError; }
    Status deviceInfoDetail(uint32_t, DeviceDetail&) override { return status::otherError; }
    Status open(uint32_t, Handle&) override { return status::otherError; }
    Status close(Handle) override { return status::otherError; }
    // The transfer calls also zero their byte count, so a loop that adds up counts sees no
    // progress.
    Status read(Handle, uint8_t*, uint32_t, uint32_t& got) override { return got = 0, status::otherError; }
    Status write(Handle, const uint8_t*, uint32_t, uint32_t& w) override { return w = 0, status::otherError; }
    Status resetDevice(Handle) override { return status::otherError; }
    Status purge(Handle, uint32_t) override { return status::otherError; }
    Status setTimeouts(Handle, uint32_t, uint32_t) override { return status::otherError; }
    Status queueStatus(Handle, uint32_t&) override { return status::otherError; }
    Status stopInTask(Handle) override { return status::otherError; }
    Status restartInTask(Handle) override { return status::otherError; }
    Status setLatencyTimer(Handle, uint8_t) override { return status::otherError; }
    Status setBitMode(Handle, uint8_t, uint8_t) override { return status::otherError; }
    Status setUsbParameters(Handle, uint32_t, uint32_t) override { return status::otherError; }
    Status driverVersion(Handle, uint32_t&) override { return status::otherError; }
    Status libraryVersion(uint32_t&) override { return status::otherError; }
    Status eepromUserAreaSize(Handle, uint32_t&) override { return status::otherError; }
    Status eepromUserAreaRead(Handle, uint8_t*, uint32_t, uint32_t& got) override { return got = 0, status::otherError; }
};

} // namespace

std::unique_ptr<Library> createLibraryFromEnvironment(const char* program)
{
    const char* bridge = std::getenv("ONDREL_BRIDGE");
    // The null test comes first because a std::string cannot be built from a null pointer. The
    // match is exact: "SIM" or an empty value selects the real back-end.
    if (!bridge || std::string(bridge) != "sim") {
        if (auto library = d2xx::createFtdiLibrary())
            return library;
        // Returned in place of null so that the failure shows up at the caller's first driver
        // call, through its normal status handling.
        return std::make_unique<AbsentLibrary>();
    }

    // A simulated board that cannot be made is a fault of its scenario, not a missing driver: say so and
    // let the program end.
    Scenario scenario = defaultScenario();
    std::string error;
    // An empty value counts as unset and keeps the default scenario. A file that fails to load
    // ends the attempt; there is no falling back to the default.
    if (const char* file = std::getenv("ONDREL_SIM"); file && *file) {
        if (!loadScenario(file, scenario, error)) {
            std::fprintf(stderr, "%s: scenario file: %s\n", program, error.c_str());
            return nullptr;
        }
    }
    // A scenario that loaded can still be refused here, hence the second check with the same
    // message.
    auto library = SimLibrary::create(scenario, error);
    if (!library) {
        std::fprintf(stderr, "%s: scenario file: %s\n", program, error.c_str());
        return nullptr;
    }
    return library;
}

} // namespace ondrel::sim
