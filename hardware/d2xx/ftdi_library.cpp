#include "ftdi_library.h"

#include "ftdi_async_receive_queue.h"
#include "ftdi_device_list.h"
#include "ftdi_eeprom_user_area.h"
#include "ftdi_packets.h"
#include "ftdi_receive_queue.h"
#include "ftdi_status.h"
#include "ftdi_version.h"

#include <ftdi.h>
#include <libusb.h>
#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// The driver library over libftdi and libusb.
//
// There is no vendor driver underneath: each channel is a libusb interface that libftdi claims. So:
// - The library version is libftdi's version.
// - The driver version is the version of the running kernel, whose USB stack plays the part of the
//   driver (release "6.1.0-18-amd64" gives 6.1.0). Any kernel that runs libusb is far above the
//   lowest driver version the program accepts.
// - The receive queue is our own: the queue count is what has been pulled from the device so far, and
//   stopping the "in task" stops pulling. Channel A's reads are single USB bulk reads made here when
//   the program asks (ReceiveQueue; libftdi's read call keeps reading until it has every byte asked
//   for, so a queue-status call through it could wait for seconds). The stream channel keeps many
//   asynchronous transfers in flight on libftdi's USB handle (AsyncReceiveQueue), handled by a thread
//   of its own. libftdi sets the channels up, writes, and reads the EEPROM.
// - The EEPROM user area is found from the EEPROM's own string layout (ftdi_eeprom_user_area.h).
// - Failures become statuses as ftdi_status.h describes.
namespace ondrel::d2xx {

namespace {

// libusb time-out of libftdi's control requests (set-up, purge, EEPROM reads).
constexpr int usbControlTimeoutMs = 300;
// Most bytes one read asks the chip for until the program sets its own transfer size.
constexpr uint32_t defaultReadChunk = 16384;
// Transfer sizes the program may set.
constexpr uint32_t minTransfer = 64;
constexpr uint32_t maxTransfer = 65536;

// Device list flags.
constexpr uint32_t flagOpened = 0x1;
constexpr uint32_t flagHighSpeed = 0x2;

struct FtdiFree {
    void operator()(ftdi_context* f) const { ftdi_free(f); }
};
using FtdiPtr = std::unique_ptr<ftdi_context, FtdiFree>;

Status usbResult(int rc) { return rc < 0 ? transferStatus(rc) : status::ok; }

// One open channel. Its context, receive queues and flags are used only under its own lock: channel B
// is used from the stream reader and from the main thread.
struct Channel {
    // `streamReads`: how the channel reads when it is a stream channel (none: channel A's way).
    Channel(ChannelLocation where, FtdiPtr context, std::optional<StreamReads> streamReads)
        : location(where), ftdi(std::move(context)), packetSize(std::max(ftdi->max_packet_size, 64u)),
          queue([this](uint32_t want, uint32_t timeoutMs, std::span<const uint8_t>& data) { return pull(want, timeoutMs, data); },
                static_cast<uint32_t>(payloadOfPackets(1, packetSize)))
    {
        if (streamReads && *streamReads != StreamReads::synchronous)
            stream = std::make_unique<AsyncReceiveQueue>(
                AsyncReceiveQueue::Usb{ftdi->usb_ctx, ftdi->usb_dev, static_cast<unsigned char>(ftdi->out_ep), packetSize},
                *streamReads == StreamReads::asynchronous ? AsyncReceiveQueue::Events::ownThread
                                                          : AsyncReceiveQueue::Events::caller);
        if (stream)
            arrivals = stream->arrivals();
        setReadChunk(defaultReadChunk);
    }

    // The most bytes one read asks for, in whole packets; the buffer is made here, not per read. The
    // stream channel's transfers keep their own size until the program sets one.
    void setReadChunk(uint32_t bytes)
    {
        readPackets = std::max<uint32_t>(1, (bytes + packetSize - 1) / packetSize);
        transfer.resize(size_t{readPackets} * packetSize);
    }

    // The receive side, whichever queue the channel reads through.
    Status bytesWaiting(uint32_t& bytes) { return stream ? stream->bytesWaiting(bytes) : queue.bytesWaiting(bytes); }
    Status read(uint8_t* out, uint32_t n, uint32_t& got, StreamGap& gap)
    {
        gap = {};
        return stream ? stream->read(out, n, got, gap) : queue.read(out, n, got);
    }
    void setReadTimeout(uint32_t ms)
    {
        queue.setReadTimeout(ms);
        if (stream)
            stream->setReadTimeout(ms);
    }
    void discardReceived()
    {
        if (stream)
            stream->discard();
        queue.clear();
    }
    void stopIn()
    {
        if (stream)
            stream->stop();
        queue.stop();
    }
    void restartIn()
    {
        if (stream)
            stream->restart();
        queue.restart();
    }

    // Closes the device, whatever it answers (an unplugged one cannot answer); no transfer stays in flight.
    // libusb's order: the stream's transfers are freed while their device handle and its libusb context
    // still exist (freeing one reads both); ftdi_usb_close then closes the handle, and ftdi_free ends the
    // context. The same order holds when the device is gone and when the library is destroyed at exit,
    // which both close through here.
    void closeDevice()
    {
        if (stream) {
            stream->shutdown();
            stream.reset();
        }
        ftdi_usb_close(ftdi.get());
        ftdi.reset();
    }

    // One bulk read of the packets that carry `want` data bytes (at most the read chunk).
    Status pull(uint32_t want, uint32_t timeoutMs, std::span<const uint8_t>& data)
    {
        const size_t perPacket = payloadOfPackets(1, packetSize);
        const uint32_t packets = std::clamp<uint32_t>(static_cast<uint32_t>((want + perPacket - 1) / perPacket), 1, readPackets);
        int transferred = 0;
        const int rc = libusb_bulk_transfer(ftdi->usb_dev, static_cast<unsigned char>(ftdi->out_ep), transfer.data(),
                                            static_cast<int>(packets * packetSize), &transferred, std::max(timeoutMs, 1u));
        const size_t bytes = stripStatusBytes(transfer.data(), static_cast<size_t>(std::max(transferred, 0)), packetSize);
        data = {transfer.data(), bytes};
        if (rc == 0 || rc == LIBUSB_ERROR_TIMEOUT) // a time-out is a read that found (some or) nothing
            return status::ok;
        return transferStatus(rc);
    }

    // The EEPROM user area (the EEPROM is read once per open channel).
    Status userArea(EepromUserArea& area)
    {
        if (!eepromRead) {
            if (ftdi_read_eeprom(ftdi.get()) < 0 || ftdi_get_eeprom_buf(ftdi.get(), eeprom.data(), static_cast<int>(eeprom.size())) < 0)
                return status::eepromReadFailed;
            eepromRead = true;
        }
        area = locateUserArea(eeprom);
        return area.status;
    }

    const ChannelLocation location;
    std::mutex mutex;
    FtdiPtr ftdi; // empty once closed
    const unsigned packetSize;
    uint32_t readPackets = 1;
    std::vector<uint8_t> transfer;
    ReceiveQueue queue;
    std::unique_ptr<AsyncReceiveQueue> stream; // the stream channel's, when it reads through queued transfers
    // What its transfers brought (set once, with the queue): read without the channel's lock.
    std::shared_ptr<const AsyncReceiveQueue::ArrivalCount> arrivals;
    std::array<uint8_t, eepromReadBytes> eeprom{};
    bool eepromRead = false;
};

// A device's text, or nothing when it has none (a chip without EEPROM has no serial number).
Status readText(libusb_device_handle* handle, uint8_t index, std::string& text)
{
    text.clear();
    if (index == 0)
        return status::ok;
    unsigned char buffer[128];
    const int n = libusb_get_string_descriptor_ascii(handle, index, buffer, sizeof buffer);
    if (n < 0)
        return listingStatus(n);
    text.assign(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
    return status::ok;
}

UsbDevice describe(libusb_device* device)
{
    UsbDevice d;
    d.bus = libusb_get_bus_number(device);
    d.address = libusb_get_device_address(device);
    d.highSpeed = libusb_get_device_speed(device) >= LIBUSB_SPEED_HIGH;
    libusb_device_descriptor descriptor{};
    if (const int rc = libusb_get_device_descriptor(device, &descriptor); rc < 0) {
        d.strings = listingStatus(rc);
        return d;
    }
    d.productId = descriptor.idProduct;
    d.release = descriptor.bcdDevice;
    libusb_device_handle* handle = nullptr;
    if (const int rc = libusb_open(device, &handle); rc < 0) {
        d.strings = listingStatus(rc);
        return d;
    }
    d.strings = readText(handle, descriptor.iProduct, d.product);
    if (d.strings == status::ok)
        d.strings = readText(handle, descriptor.iSerialNumber, d.serial);
    libusb_close(handle);
    return d;
}

class FtdiLibrary final : public Library {
public:
    FtdiLibrary(FtdiPtr lister, StreamReads streamReads) : lister_(std::move(lister)), streamReads_(streamReads) {}

    ~FtdiLibrary() override
    {
        std::lock_guard lock(tableMutex_);
        for (auto& [handle, channel] : open_) {
            std::lock_guard channelLock(channel->mutex);
            channel->closeDevice();
        }
    }

    Status deviceCount(uint32_t& count) override
    {
        std::lock_guard lock(listMutex_);
        return refreshList(count);
    }

    Status createDeviceInfoList(uint32_t& count) override { return deviceCount(count); }

    Status serialNumber(uint32_t index, std::string& serial) override
    {
        ListEntry entry;
        if (Status st = entryAt(index, entry))
            return st;
        serial = entry.serial;
        return status::ok;
    }

    Status description(uint32_t index, std::string& description) override
    {
        ListEntry entry;
        if (Status st = entryAt(index, entry))
            return st;
        description = entry.description;
        return status::ok;
    }

    Status deviceInfoDetail(uint32_t index, DeviceDetail& detail) override
    {
        ListEntry entry;
        if (Status st = entryAt(index, entry, false))
            return st;
        detail = {};
        detail.flags = entry.highSpeed ? flagHighSpeed : 0;
        detail.type = entry.type;
        detail.id = entry.id;
        detail.locId = entry.locId;
        detail.serial = entry.serial;
        detail.description = entry.description;
        detail.handle = handleAt(entry.location);
        if (detail.handle)
            detail.flags |= flagOpened;
        return status::ok;
    }

    Status open(uint32_t index, Handle& handle) override
    {
        ListEntry entry;
        if (Status st = entryAt(index, entry, false))
            return st;
        if (handleAt(entry.location))
            return status::deviceNotOpened; // this process has the channel open already

        FtdiPtr ftdi(ftdi_new());
        if (!ftdi)
            return status::insufficientResources;
        const bool streamChannel = (entry.id & 0xFFFF) == dualChannelProductId && entry.location.interface == 1;
        if ((entry.id & 0xFFFF) == dualChannelProductId)
            ftdi_set_interface(ftdi.get(), entry.location.interface == 1 ? INTERFACE_B : INTERFACE_A);
        if (Status st = openAt(*ftdi, entry.location))
            return st;
        ftdi->usb_read_timeout = usbControlTimeoutMs;

        auto channel = std::make_shared<Channel>(entry.location, std::move(ftdi),
                                                 streamChannel ? std::optional(streamReads_) : std::nullopt);
        std::lock_guard lock(tableMutex_);
        handle = nextHandle_++;
        if (nextHandle_ == 0)
            nextHandle_ = 1;
        open_[handle] = std::move(channel);
        return status::ok;
    }

    Status close(Handle handle) override
    {
        std::shared_ptr<Channel> channel;
        {
            std::lock_guard lock(tableMutex_);
            auto it = open_.find(handle);
            if (it == open_.end())
                return status::invalidHandle;
            channel = std::move(it->second);
            open_.erase(it);
        }
        std::lock_guard lock(channel->mutex);
        // The handle is released whatever the device answers (an unplugged one cannot answer).
        channel->closeDevice();
        return status::ok;
    }

    Status read(Handle handle, uint8_t* buffer, uint32_t n, uint32_t& got) override
    {
        StreamGap gap;
        return readStream(handle, buffer, n, got, gap);
    }

    Status readStream(Handle handle, uint8_t* buffer, uint32_t n, uint32_t& got, StreamGap& gap) override
    {
        got = 0;
        gap = {};
        return onChannel(handle, [&](Channel& c) { return c.read(buffer, n, got, gap); });
    }

    Status write(Handle handle, const uint8_t* buffer, uint32_t n, uint32_t& written) override
    {
        written = 0;
        return onChannel(handle, [&](Channel& c) {
            if (n == 0)
                return status::ok;
            const int rc = ftdi_write_data(c.ftdi.get(), buffer, static_cast<int>(std::min<uint32_t>(n, INT_MAX)));
            if (rc < 0)
                return transferStatus(rc);
            written = static_cast<uint32_t>(rc);
            return status::ok;
        });
    }

    Status resetDevice(Handle handle) override
    {
        return onChannel(handle, [](Channel& c) {
            c.discardReceived();
            return usbResult(ftdi_usb_reset(c.ftdi.get()));
        });
    }

    Status purge(Handle handle, uint32_t mask) override
    {
        return onChannel(handle, [mask](Channel& c) {
            if (mask & purgeRx) {
                c.discardReceived();
                if (Status st = usbResult(ftdi_tciflush(c.ftdi.get())))
                    return st;
            }
            if (mask & purgeTx)
                return usbResult(ftdi_tcoflush(c.ftdi.get()));
            return status::ok;
        });
    }

    Status setTimeouts(Handle handle, uint32_t readMs, uint32_t writeMs) override
    {
        return onChannel(handle, [=](Channel& c) {
            c.setReadTimeout(readMs);
            // 0 lets a write wait without limit, as libusb takes it.
            c.ftdi->usb_write_timeout = static_cast<int>(std::min<uint32_t>(writeMs, INT_MAX));
            return status::ok;
        });
    }

    Status queueStatus(Handle handle, uint32_t& bytes) override
    {
        bytes = 0;
        return onChannel(handle, [&](Channel& c) { return c.bytesWaiting(bytes); });
    }

    // Without the channel's lock: a read of the stream may hold it for its whole time-out.
    Status streamBytesArrived(Handle handle, uint64_t& bytes, bool& counted) override
    {
        bytes = 0;
        counted = false;
        std::shared_ptr<Channel> channel = find(handle);
        if (!channel)
            return status::invalidHandle;
        if (channel->arrivals) {
            bytes = channel->arrivals->load(std::memory_order_relaxed);
            counted = true;
        }
        return status::ok;
    }

    Status stopInTask(Handle handle) override
    {
        return onChannel(handle, [](Channel& c) {
            c.stopIn();
            return status::ok;
        });
    }

    Status restartInTask(Handle handle) override
    {
        return onChannel(handle, [](Channel& c) {
            c.restartIn();
            return status::ok;
        });
    }

    Status setLatencyTimer(Handle handle, uint8_t ms) override
    {
        return onChannel(handle, [ms](Channel& c) {
            if (ms == 0)
                return status::invalidParameter;
            return usbResult(ftdi_set_latency_timer(c.ftdi.get(), ms));
        });
    }

    Status setBitMode(Handle handle, uint8_t mask, uint8_t mode) override
    {
        return onChannel(handle, [=](Channel& c) { return usbResult(ftdi_set_bitmode(c.ftdi.get(), mask, mode)); });
    }

    // The receive transfer size is the most one read asks the chip for (on the stream channel, the size
    // of each queued transfer), rounded up to whole USB packets. The transmit size is checked but, as
    // with the vendor's driver, has no effect: writes go out in libftdi's own chunks.
    Status setUsbParameters(Handle handle, uint32_t inSize, uint32_t outSize) override
    {
        return onChannel(handle, [=](Channel& c) {
            const auto valid = [](uint32_t size) { return size >= minTransfer && size <= maxTransfer; };
            if (!valid(inSize) || !valid(outSize))
                return status::invalidParameter;
            c.setReadChunk(inSize);
            if (c.stream)
                c.stream->setTransferSize(inSize);
            return status::ok;
        });
    }

    Status driverVersion(Handle handle, uint32_t& version) override
    {
        return onChannel(handle, [&](Channel&) {
            utsname system{};
            if (uname(&system) != 0)
                return status::otherError;
            const auto kernel = versionOfRelease(system.release);
            if (!kernel)
                return status::otherError;
            version = *kernel;
            return status::ok;
        });
    }

    Status libraryVersion(uint32_t& version) override
    {
        const ftdi_version_info info = ftdi_get_library_version();
        version = packVersion(info.major, info.minor, info.micro);
        return status::ok;
    }

    // The user area's size in bytes.
    Status eepromUserAreaSize(Handle handle, uint32_t& size) override
    {
        return onChannel(handle, [&](Channel& c) {
            EepromUserArea area;
            if (Status st = c.userArea(area))
                return st;
            size = static_cast<uint32_t>(area.size);
            return status::ok;
        });
    }

    // The first n bytes of the user area, or the whole area when it is smaller.
    Status eepromUserAreaRead(Handle handle, uint8_t* buffer, uint32_t n, uint32_t& got) override
    {
        got = 0;
        return onChannel(handle, [&](Channel& c) {
            EepromUserArea area;
            if (Status st = c.userArea(area))
                return st;
            got = static_cast<uint32_t>(std::min<size_t>(n, area.size));
            std::memcpy(buffer, c.eeprom.data() + area.offset, got);
            return status::ok;
        });
    }

private:
    // Lists the devices again; the caller holds listMutex_.
    Status refreshList(uint32_t& count)
    {
        ftdi_device_list* found = nullptr;
        const int n = ftdi_usb_find_all(lister_.get(), &found, 0, 0); // 0, 0: FTDI's own product ids
        if (n < 0)
            return n == -3 ? status::insufficientResources : status::ioError;
        std::vector<UsbDevice> devices;
        for (ftdi_device_list* d = found; d; d = d->next)
            devices.push_back(describe(d->dev));
        ftdi_list_free(&found);
        entries_ = listEntries(std::move(devices));
        listed_ = true;
        count = static_cast<uint32_t>(entries_.size());
        return status::ok;
    }

    // The entry at an index of the last listing (listed first if never done). With `needTexts`, an
    // entry whose texts could not be read gives the status of that failure.
    Status entryAt(uint32_t index, ListEntry& entry, bool needTexts = true)
    {
        std::lock_guard lock(listMutex_);
        uint32_t count = 0;
        if (!listed_)
            if (Status st = refreshList(count))
                return st;
        if (index >= entries_.size())
            return status::deviceNotFound;
        entry = entries_[index];
        return needTexts ? entry.strings : status::ok;
    }

    // Opens the device at a bus position with the channel's own libusb context.
    static Status openAt(ftdi_context& ftdi, const ChannelLocation& where)
    {
        libusb_device** devices = nullptr;
        const ssize_t n = libusb_get_device_list(ftdi.usb_ctx, &devices);
        if (n < 0)
            return listingStatus(static_cast<int>(n));
        Status st = status::deviceNotFound; // unplugged since it was listed
        for (ssize_t i = 0; i < n; ++i) {
            if (libusb_get_bus_number(devices[i]) == where.bus && libusb_get_device_address(devices[i]) == where.address) {
                const int rc = ftdi_usb_open_dev(&ftdi, devices[i]);
                st = rc < 0 ? openStatus(rc) : status::ok;
                break;
            }
        }
        libusb_free_device_list(devices, 1);
        return st;
    }

    std::shared_ptr<Channel> find(Handle handle)
    {
        std::lock_guard lock(tableMutex_);
        auto it = open_.find(handle);
        return it == open_.end() ? nullptr : it->second;
    }

    Handle handleAt(const ChannelLocation& where)
    {
        std::lock_guard lock(tableMutex_);
        for (const auto& [handle, channel] : open_)
            if (channel->location == where)
                return handle;
        return 0;
    }

    template <typename F>
    Status onChannel(Handle handle, F&& f)
    {
        std::shared_ptr<Channel> channel = find(handle);
        if (!channel)
            return status::invalidHandle;
        std::lock_guard lock(channel->mutex);
        if (!channel->ftdi)
            return status::invalidHandle; // closed meanwhile
        return f(*channel);
    }

    std::mutex listMutex_; // the lister's context and the entries
    FtdiPtr lister_;
    const StreamReads streamReads_;
    std::vector<ListEntry> entries_;
    bool listed_ = false;

    std::mutex tableMutex_; // the handle table
    std::map<Handle, std::shared_ptr<Channel>> open_;
    Handle nextHandle_ = 1;
};

} // namespace

std::unique_ptr<Library> createFtdiLibrary(StreamReads streamReads)
{
    FtdiPtr lister(ftdi_new());
    if (!lister)
        return nullptr;
    return std::make_unique<FtdiLibrary>(std::move(lister), streamReads);
}

} // namespace ondrel::d2xx
