/*
 * Answers the bridge driver's calls from a scenario and a simulated board. Device-list calls read
 * the scenario's entries by index; open() turns an index into a handle, and later calls look that
 * handle up in a table guarded by one mutex. Stream, queue and mode calls then go through
 * onChannel(), which picks channel A or B of the bridge and turns the channel's true or false into
 * a status. Version and EEPROM calls answer from the scenario or the bridge's set-up without
 * touching a channel.
 */
#include "sim_library.h"

#include "hardware/clock.h"

#include <algorithm>

namespace ondrel::sim {

using d2xx::DeviceDetail;
using d2xx::Handle;
using d2xx::Status;
namespace status = d2xx::status;
using d2xx::purgeRx;
using d2xx::purgeTx;

namespace {

// The board follows whatever clock the program has installed.
class InstalledClockTime final : public sim::Time {
public:
    // Looks the clock up on every call instead of keeping it, so a clock installed after the board
    // was created takes effect at once.
    int64_t nowMicros() override { return currentClock().nowMicros(); }
    void sleepMicros(int64_t us) override { currentClock().sleepMicros(us); }
};

constexpr Status missing = status::otherError; // every call when the library is absent

} // namespace

std::unique_ptr<SimLibrary> SimLibrary::create(const sim::Scenario& scenario, std::string& error)
{
    auto time = std::make_unique<InstalledClockTime>();
    // The board is built on the clock object itself. Moving the unique_ptr below hands over
    // ownership but leaves that object at the same address.
    auto board = sim::Board::create(*time, scenario, error);
    if (!board)
        return nullptr;
    return std::make_unique<SimLibrary>(std::move(time), std::move(board));
}

SimLibrary::SimLibrary(std::unique_ptr<sim::Time> time, std::unique_ptr<sim::Board> board)
    : time_(std::move(time)), board_(std::move(board))
{
}

SimLibrary::~SimLibrary() = default;

Status SimLibrary::deviceCount(uint32_t& count)
{
    if (!board_->scenario().libraryPresent)
        return missing;
    count = static_cast<uint32_t>(board_->scenario().devices.size());
    return status::ok;
}

Status SimLibrary::serialNumber(uint32_t index, std::string& serial)
{
    const auto& s = board_->scenario();
    if (!s.libraryPresent)
        return missing;
    if (index >= s.devices.size())
        return status::deviceNotFound;
    if (s.devices[index].failSerial)
        return status::ioError;
    // D2XX keeps serial numbers in 16 bytes with the terminating zero, hence at most 15
    // characters; descriptions get 63 of 64 in the same way.
    serial = s.devices[index].serial.substr(0, 15);
    return status::ok;
}

Status SimLibrary::description(uint32_t index, std::string& description)
{
    const auto& s = board_->scenario();
    if (!s.libraryPresent)
        return missing;
    if (index >= s.devices.size())
        return status::deviceNotFound;
    if (s.devices[index].failDescription)
        return status::ioError;
    description = s.devices[index].description.substr(0, 63);
    return status::ok;
}

// No list is built: the entries come straight from the scenario, so the index-based calls also
// work without this one and an index keeps its meaning between calls.
Status SimLibrary::createDeviceInfoList(uint32_t& count) { return deviceCount(count); }

Status SimLibrary::deviceInfoDetail(uint32_t index, DeviceDetail& detail)
{
    const auto& s = board_->scenario();
    if (!s.libraryPresent)
        return missing;
    if (index >= s.devices.size())
        return status::deviceNotFound;
    const sim::DeviceEntry& d = s.devices[index];
    detail = {};
    detail.flags = 0x2; // high-speed
    detail.type = d.type;
    detail.id = d.id;
    detail.locId = d.locId;
    // Unlike serialNumber() and description(), a failing string does not fail the call here; its
    // field just stays empty from the reset above.
    if (!d.failSerial)
        detail.serial = d.serial.substr(0, 15);
    if (!d.failDescription)
        detail.description = d.description.substr(0, 63);
    std::lock_guard lock(mutex_);
    // The table is keyed by handle, so finding an index takes a scan. An open high-speed device
    // ends up with flags 0x3 and the handle open() gave out.
    for (const auto& [handle, open] : open_)
        if (open.index == index) {
            detail.flags |= 0x1; // opened
            detail.handle = handle;
        }
    return status::ok;
}

Status SimLibrary::open(uint32_t index, Handle& handle)
{
    const auto& s = board_->scenario();
    if (!s.libraryPresent)
        return missing;
    if (index >= s.devices.size())
        return status::deviceNotFound;
    const sim::DeviceEntry& d = s.devices[index];
    // Held from the duplicate check to the insertion, so two threads cannot both open the same
    // index.
    std::lock_guard lock(mutex_);
    for (const auto& [h, open] : open_)
        if (open.index == index)
            return status::deviceNotOpened;
    if (d.heldElsewhere)
        return status::deviceNotOpened;
    sim::Bridge* bridge = board_->bridgeOf(index);
    // Only the channel this entry stands for is asked. An unrelated device has no bridge to ask
    // and opens normally.
    if (bridge && (d.channel == 'A' ? bridge->channelA().gone() : bridge->channelB().gone()))
        return status::deviceNotFound;
    handle = nextHandle_++;
    open_[handle] = {index, bridge, d.channel};
    return status::ok;
}

Status SimLibrary::close(Handle handle)
{
    std::lock_guard lock(mutex_);
    // Only the table entry goes; the channel is neither reset nor purged. Closing the same handle
    // twice gives invalidHandle the second time.
    return open_.erase(handle) ? status::ok : status::invalidHandle;
}

Status SimLibrary::find(Handle handle, Open& open)
{
    if (!board_->scenario().libraryPresent)
        return missing;
    std::lock_guard lock(mutex_);
    auto it = open_.find(handle);
    if (it == open_.end())
        return status::invalidHandle;
    // Copied out so that the lock is released before the channel is used: a read that waits on one
    // handle does not hold up calls on another. A call already past this point runs on even if the
    // handle is closed meanwhile.
    open = it->second;
    return status::ok;
}

template <typename A, typename B>
Status SimLibrary::onChannel(Handle handle, A&& onA, B&& onB)
{
    Open open{};
    // The test relies on status::ok being zero; any other status goes straight back to the caller.
    if (Status st = find(handle, open))
        return st;
    // Neither callable runs in this case, so callers must set their output values before calling
    // onChannel().
    if (!open.bridge)
        return status::ok; // an unrelated device: accepts everything, delivers nothing
    const bool done = open.channel == 'A' ? onA(open.bridge->channelA()) : onB(open.bridge->channelB());
    return done ? status::ok : status::ioError;
}

Status SimLibrary::read(Handle handle, uint8_t* buffer, uint32_t n, uint32_t& got)
{
    // Same path as readStream(), with the gap report dropped.
    d2xx::StreamGap gap;
    return readStream(handle, buffer, n, got, gap);
}

Status SimLibrary::readStream(Handle handle, uint8_t* buffer, uint32_t n, uint32_t& got, d2xx::StreamGap& gap)
{
    // Cleared first so that a bad handle or an unrelated device reports no bytes and no gap.
    // Channel A never fills in the gap.
    got = 0;
    gap = {};
    return onChannel(
        handle, [&](sim::ChannelA& a) { return a.read(buffer, n, got); },
        [&](sim::ChannelB& b) { return b.read(buffer, n, got, gap); });
}

Status SimLibrary::write(Handle handle, const uint8_t* buffer, uint32_t n, uint32_t& written)
{
    written = 0;
    // Channel B discards what is written to it and only checks that the bridge is still there.
    const Status st = onChannel(
        handle, [&](sim::ChannelA& a) { return a.write(buffer, n); }, [&](sim::ChannelB& b) { return !b.gone(); });
    // All or nothing: `written` is n on success, also for channel B and unrelated devices, and 0
    // otherwise.
    if (st == status::ok)
        written = n;
    return st;
}

Status SimLibrary::resetDevice(Handle handle)
{
    // A reset on channel B amounts to emptying its receive side.
    return onChannel(
        handle, [](sim::ChannelA& a) { return a.reset(); }, [](sim::ChannelB& b) { return b.purgeRx(); });
}

Status SimLibrary::purge(Handle handle, uint32_t mask)
{
    // Channel B handles the two mask bits one after the other; if purging the receive side fails,
    // the transmit side is left alone.
    return onChannel(
        handle, [&](sim::ChannelA& a) { return a.purge(mask); },
        [&](sim::ChannelB& b) { return ((mask & purgeRx) ? b.purgeRx() : true) && ((mask & purgeTx) ? b.purgeTx() : true); });
}

Status SimLibrary::setTimeouts(Handle handle, uint32_t readMs, uint32_t writeMs)
{
    return onChannel(
        handle, [&](sim::ChannelA& a) { return a.setTimeouts(readMs, writeMs); },
        [&](sim::ChannelB& b) { return b.setTimeouts(readMs, writeMs); });
}

Status SimLibrary::queueStatus(Handle handle, uint32_t& bytes)
{
    bytes = 0;
    return onChannel(
        handle, [&](sim::ChannelA& a) { return a.queueStatus(bytes); },
        [&](sim::ChannelB& b) { return b.queueStatus(bytes); });
}

Status SimLibrary::streamBytesArrived(Handle handle, uint64_t& bytes, bool& counted)
{
    bytes = 0;
    // Channel A succeeds with `counted` still false, which tells the caller that the 0 in `bytes`
    // is not a measured count.
    counted = false;
    return onChannel(
        handle, [](sim::ChannelA& a) { return !a.gone(); },
        [&](sim::ChannelB& b) { return b.bytesArrived(bytes, counted); });
}

Status SimLibrary::stopInTask(Handle handle)
{
    // Channel A has no stream task to stop or restart here, so these two calls only report whether
    // it is still present.
    return onChannel(
        handle, [](sim::ChannelA& a) { return !a.gone(); }, [](sim::ChannelB& b) { return b.stopInTask(); });
}

Status SimLibrary::restartInTask(Handle handle)
{
    return onChannel(
        handle, [](sim::ChannelA& a) { return !a.gone(); }, [](sim::ChannelB& b) { return b.restartInTask(); });
}

Status SimLibrary::setLatencyTimer(Handle handle, uint8_t ms)
{
    return onChannel(
        handle, [&](sim::ChannelA& a) { return a.setLatencyTimer(ms); },
        [&](sim::ChannelB& b) { return b.setLatencyTimer(ms); });
}

Status SimLibrary::setBitMode(Handle handle, uint8_t mask, uint8_t mode)
{
    // Channel B accepts a bit mode, and likewise USB transfer sizes, without using the values.
    return onChannel(
        handle, [&](sim::ChannelA& a) { return a.setBitMode(mask, mode); },
        [](sim::ChannelB& b) { return !b.gone(); });
}

Status SimLibrary::setUsbParameters(Handle handle, uint32_t inSize, uint32_t outSize)
{
    return onChannel(
        handle, [&](sim::ChannelA& a) { return a.setUsbParameters(inSize, outSize); },
        [](sim::ChannelB& b) { return !b.gone(); });
}

Status SimLibrary::driverVersion(Handle handle, uint32_t& version)
{
    Open open{};
    // The handle is checked before the scenario's failure flag, so an unknown handle gives
    // invalidHandle even when driverVersionFails is set.
    if (Status st = find(handle, open))
        return st;
    if (board_->scenario().driverVersionFails)
        return status::otherError;
    version = board_->scenario().driverVersion;
    return status::ok;
}

Status SimLibrary::libraryVersion(uint32_t& version)
{
    if (!board_->scenario().libraryPresent)
        return missing;
    version = board_->scenario().libraryVersion;
    return status::ok;
}

Status SimLibrary::eepromUserAreaSize(Handle handle, uint32_t& size)
{
    Open open{};
    if (Status st = find(handle, open))
        return st;
    // onChannel() is bypassed because it would report success for an unrelated device, which has
    // no EEPROM to describe.
    if (!open.bridge)
        return status::eepromNotPresent;
    size = open.bridge->setup().eepromUserAreaSize;
    return status::ok;
}

Status SimLibrary::eepromUserAreaRead(Handle handle, uint8_t* buffer, uint32_t n, uint32_t& got)
{
    got = 0;
    Open open{};
    if (Status st = find(handle, open))
        return st;
    if (!open.bridge)
        return status::eepromNotPresent;
    const sim::BridgeSetup& setup = open.bridge->setup();
    // A buffer larger than the area takes the whole area, as the driver does.
    n = std::min(n, setup.eepromUserAreaSize);
    // Bytes beyond what the scenario gives read as 0xFF (erased).
    for (uint32_t i = 0; i < n; ++i)
        buffer[i] = i < setup.eepromUserArea.size() ? setup.eepromUserArea[i] : 0xFF;
    // With an area of 150 bytes, 10 of them given by the scenario, a request for 200 yields got =
    // 150: bytes 0 to 9 from the scenario and 10 to 149 as 0xFF.
    got = n;
    return status::ok;
}

} // namespace ondrel::sim
