/*
 * Plays the device end of USB for a simulated bridge: control requests, blocking bulk transfers
 * and a queue of asynchronous IN transfers, with every delay taken from the installed clock.
 * Queued transfers make no progress by themselves; runQueueLocked replays a port's queue from
 * where it stopped up to now, and nearly all entry points call it before they look at or change
 * the port. The replay moves transfers from `pending` to `done`, and finished() hands them over
 * from there. Blocking reads and the replay share packetReady and nextLook, so both form packets
 * by the same rules. A port's mutex guards its queue, while claimMutex_ guards the claims and is
 * let go before a port's mutex is taken.
 */
#include "ft2232h/emulated_ft2232h.h"

#include "hardware/clock.h"

#include <libusb.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

namespace ondrel::emu {

namespace {

// Vendor requests of the chip.
constexpr uint8_t requestReset = 0x00;
constexpr uint8_t requestModemControl = 0x01;
constexpr uint8_t requestFlowControl = 0x02;
constexpr uint8_t requestBaudRate = 0x03;
constexpr uint8_t requestLineProperties = 0x04;
constexpr uint8_t requestModemStatus = 0x05;
constexpr uint8_t requestEventChar = 0x06;
constexpr uint8_t requestErrorChar = 0x07;
constexpr uint8_t requestSetLatency = 0x09;
constexpr uint8_t requestGetLatency = 0x0A;
constexpr uint8_t requestBitMode = 0x0B;
constexpr uint8_t requestReadPins = 0x0C;
constexpr uint8_t requestReadEeprom = 0x90;
// Values of the reset request.
constexpr uint16_t resetChannel = 0;
constexpr uint16_t purgeFromHost = 1; // data the host sent that the chip has not used yet
constexpr uint16_t purgeToHost = 2;   // data waiting to go to the host

constexpr int packetBytes = 512;
constexpr uint32_t packetData = packetBytes - 2;
constexpr uint8_t modemStatus = 0x32;
constexpr uint8_t lineStatus = 0x60;
// The host asks for IN packets once per microframe.
constexpr int64_t microframeMicros = 125;

// The board follows whatever clock the program has installed. While a thread runs a port's queued
// transfers, the board it looks at stands at the time of the packet being sent (on that thread only).
thread_local int64_t pinnedMicros = -1;

// Gives the simulated parts their time. A pinned value of 0 or more wins over the clock, so timers
// and faults are judged at the moment of the packet being replayed; sleeping still goes to the
// installed clock and leaves the pinned value as it is.
class InstalledClockTime final : public sim::Time {
public:
    int64_t nowMicros() override { return pinnedMicros >= 0 ? pinnedMicros : currentClock().nowMicros(); }
    void sleepMicros(int64_t us) override { currentClock().sleepMicros(us); }
};

// Puts back the value it found instead of -1, because a replay can run on a thread that
// BoardTimeShown has already pinned, for example when a callback queues its transfer again.
struct PinnedBoardTime {
    explicit PinnedBoardTime(int64_t at) : previous(pinnedMicros) { pinnedMicros = at; }
    ~PinnedBoardTime() { pinnedMicros = previous; }
    PinnedBoardTime(const PinnedBoardTime&) = delete;
    PinnedBoardTime& operator=(const PinnedBoardTime&) = delete;
    int64_t previous;
};

// The top bit of an endpoint address marks IN, so each interface has one address with it and one
// without. Any other address gives -1, which callers must check before they index ports_.
int portOfEndpoint(uint8_t endpoint)
{
    switch (endpoint) {
    case 0x81:
    case 0x02: return 0;
    case 0x83:
    case 0x04: return 1;
    default: return -1;
    }
}

// The simulated board of one bridge; a scenario the simulation refuses is a fault of the test.
std::unique_ptr<sim::Board> boardOf(sim::Time& time, const sim::BridgeSetup& setup)
{
    sim::Scenario scenario;
    scenario.bridges.push_back(setup);
    std::string error;
    auto board = sim::Board::create(time, scenario, error);
    if (!board)
        throw std::runtime_error("emulated FT2232H: " + error);
    return board;
}

// Channel B's receive buffer takes the bytes that have reached the simulated bridge's stream channel
// whenever it is looked at; what does not fit in it is lost.
class BridgeStream final : public sim::StreamFeed {
public:
    // `rate`: the free-running stream's bytes per second (0: as fast as it is read); nothing for a
    // carrier's stream, whose bytes come as the carrier model decides.
    BridgeStream(sim::ChannelB& source, std::optional<uint64_t> rate, size_t bufferBytes)
        : source_(source), rate_(rate), chunk_(bufferBytes)
    {
    }
    void deliver(int64_t, int64_t, const Sink& sink) override
    {
        // An empty rate_ compares unequal to 0, so a carrier's stream counts as one that can run
        // dry and is drained by the loop. With a 4096-byte chunk and 10,000 bytes to be had, the
        // reads give 4096, 4096 and 1808, and the short one ends it.
        const bool endless = rate_ == 0u; // a stream without a rate never runs dry: one buffer's worth
        uint32_t got = 0;
        do {
            got = 0;
            if (!source_.read(chunk_.data(), static_cast<uint32_t>(chunk_.size()), got))
                return;
            if (got > 0)
                sink(chunk_.data(), got);
        } while (!endless && got == chunk_.size());
    }
    int64_t waitFor(int64_t, uint64_t bytes) override
    {
        if (!rate_ || *rate_ == 0)
            return microframeMicros; // look again next microframe
        // Rounded up, so that the last byte has arrived when the wait is over: 510 bytes at
        // 4,000,000 bytes per second take 127.5 µs and give 128.
        return static_cast<int64_t>((bytes * 1'000'000 + *rate_ - 1) / *rate_);
    }

private:
    sim::ChannelB& source_;
    std::optional<uint64_t> rate_;
    std::vector<uint8_t> chunk_;
};

// A text shorter than `n` gives an empty string, where the subtraction would otherwise wrap round.
std::string withoutLast(const std::string& text, size_t n)
{
    return text.size() >= n ? text.substr(0, text.size() - n) : std::string();
}

} // namespace

// Pins the board's time on this thread and, if the program runs on the virtual clock, also the
// time that clock shows the thread, so that program and board agree during a callback. With
// another clock only the board is pinned.
EmulatedFt2232h::BoardTimeShown::BoardTimeShown(int64_t at)
{
    pinnedMicros = at;
    if (dynamic_cast<VirtualClock*>(&currentClock()))
        VirtualClock::ShowThreadTime(at);
}

// Returns to "not pinned" and not to an earlier value, so these objects must not be nested on one
// thread.
EmulatedFt2232h::BoardTimeShown::~BoardTimeShown()
{
    pinnedMicros = -1;
    VirtualClock::ShowThreadTime(-1);
}

// Throws if the scenario has no bridge of that index. Each bridge gets its own address, starting
// at 2 for bridge 0.
Ft2232hSetup SetupOfScenario(const sim::Scenario& scenario, size_t bridge)
{
    Ft2232hSetup setup;
    setup.address = static_cast<uint8_t>(2 + bridge);
    setup.bridge = scenario.bridges.at(bridge);
    for (const sim::DeviceEntry& d : scenario.devices) {
        if (d.bridge != static_cast<int>(bridge))
            continue;
        // Every channel letter other than 'B' counts as channel A.
        const int interface = d.channel == 'B' ? 1 : 0;
        setup.heldElsewhere[interface] = d.heldElsewhere;
        // The chip's texts come from the channel A entry alone; if a bridge has no such entry, the
        // defaults of Ft2232hSetup stay.
        if (interface == 0) {
            setup.product = withoutLast(d.description, 2); // "<product> A"
            setup.serial = withoutLast(d.serial, 1);       // "<serial>A"
        }
    }
    return setup;
}

// Members are initialised in the order the class declares them, and each relies on the ones before
// it: the board needs time_ and setup_, and fifo_ needs both as well. Keep that order when adding
// or moving members.
EmulatedFt2232h::EmulatedFt2232h(Ft2232hSetup setup)
    : setup_(std::move(setup)), time_(std::make_unique<InstalledClockTime>()), board_(boardOf(*time_, setup_.bridge)),
      fifo_(std::make_unique<sim::ChannelB>(*time_, std::vector<uint8_t>{}, 0, setup_.receiveBufferBytes)),
      eeprom_(setup_.eeprom)
{
    // Stays empty for a bridge with a carrier, which BridgeStream treats differently from a rate
    // of 0.
    std::optional<uint64_t> rate;
    if (!bridge().frontEnd().carrier)
        rate = setup_.bridge.tsByteRate;
    // The simulated bridge's channel B is the stream as it leaves the demodulator: this chip paces it.
    bridge().channelB().setUsbPacing(false);
    fifo_->setFeed(std::make_shared<BridgeStream>(bridge().channelB(), rate, setup_.receiveBufferBytes));
    // The USB costs are this emulation's; the simulated channel adds none of its own.
    bridge().channelA().setRoundTripMicros(0);
    if (eeprom_.empty())
        eeprom_ = BuildEepromImage(setup_.manufacturer, setup_.product, setup_.serial, setup_.bridge.eepromUserArea);
    // Both latency timers and both replays start at the moment the chip is built; left at 0, the
    // first replay would begin at board time 0.
    const int64_t now = time_->nowMicros();
    for (Port& p : ports_)
        p.lastPacketAt = p.runUntil = now;
    // The planned unplugging counts from construction: 500,000 on a chip built at 2,000,000 makes
    // it disappear at 2,500,000. A negative value plans none.
    if (setup_.bridge.unplugAtMicros >= 0)
        unplugAt_ = now + setup_.bridge.unplugAtMicros;
}

// The planned unplugging is compared with time_, which a replay pins, so packets due before that
// moment still reach their transfers even if the replay runs later. The flag set by unplug() holds
// at once, whatever the time.
bool EmulatedFt2232h::gone()
{
    return unplugged_.load() || (unplugAt_ >= 0 && time_->nowMicros() >= unplugAt_);
}

void EmulatedFt2232h::unplug()
{
    unplugged_.store(true);
    bridge().unplug();
}

int EmulatedFt2232h::open()
{
    if (gone())
        return LIBUSB_ERROR_NO_DEVICE;
    return setup_.openRefused ? LIBUSB_ERROR_ACCESS : 0;
}

// Claiming again with the same owner succeeds; another owner, or an interface set up as held
// elsewhere, gets BUSY.
int EmulatedFt2232h::claim(int interface, const void* owner)
{
    if (interface < 0 || interface > 1)
        return LIBUSB_ERROR_NOT_FOUND;
    if (gone())
        return LIBUSB_ERROR_NO_DEVICE;
    std::lock_guard lock(claimMutex_);
    Port& p = ports_[interface];
    if (setup_.heldElsewhere[interface] || (p.claimedBy && p.claimedBy != owner))
        return LIBUSB_ERROR_BUSY;
    p.claimedBy = owner;
    return 0;
}

int EmulatedFt2232h::release(int interface, const void* owner)
{
    if (interface < 0 || interface > 1)
        return LIBUSB_ERROR_NOT_FOUND;
    std::lock_guard lock(claimMutex_);
    Port& p = ports_[interface];
    if (p.claimedBy != owner)
        return LIBUSB_ERROR_NOT_FOUND;
    p.claimedBy = nullptr;
    // The claim has already been dropped here, even if the chip is gone and the caller gets an
    // error.
    return gone() ? LIBUSB_ERROR_NO_DEVICE : 0;
}

void EmulatedFt2232h::releaseAll(const void* owner)
{
    std::lock_guard lock(claimMutex_);
    for (Port& p : ports_)
        if (p.claimedBy == owner)
            p.claimedBy = nullptr;
}

std::string EmulatedFt2232h::text(uint8_t index) const
{
    switch (index) {
    case 1: return setup_.manufacturer;
    case 2: return setup_.product;
    case 3: return setup_.serial;
    default: return {};
    }
}

// False means the deadline had already come on entry. A sleep cut short at the deadline still
// returns true, so a caller that loops gets one more look at exactly that moment before it times
// out.
bool EmulatedFt2232h::waitUntil(int64_t until, int64_t deadline)
{
    Clock& clock = currentClock();
    const int64_t now = clock.nowMicros();
    if (now >= deadline)
        return false;
    // Sleeps at least 1 µs, so a loop whose `until` lies in the past still moves virtual time on.
    // At time 1000 with a deadline of 5000, `until` 900 sleeps 1 µs and `until` 9000 sleeps 4000.
    clock.sleepMicros(std::max<int64_t>(std::min(until, deadline) - now, 1));
    return true;
}

int EmulatedFt2232h::control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                             uint16_t length)
{
    // The low byte of the index names the channel, with 2 for B; anything else is taken as A.
    const int interface = (index & 0xFF) == 2 ? 1 : 0;
    // For an EEPROM read the index is a word address, so word 2 must not be mistaken for channel
    // B. These reads count on port 0 and leave the queues alone.
    Port& port = ports_[request == requestReadEeprom ? 0 : interface];
    if (request != requestReadEeprom) {
        std::lock_guard lock(port.mutex);
        runQueueLocked(interface); // what queued transfers took before this request came
    }
    // Counted before anything can fail, so refused requests show up in the counters too.
    ++port.control;
    currentClock().sleepMicros(setup_.timing.transferMicros);
    // Checked after the delay, so a chip unplugged while the request was under way fails it.
    if (gone())
        return LIBUSB_ERROR_NO_DEVICE;
    // 0x60 picks out the type bits of the request; standard and class requests are answered with a
    // stall.
    if ((requestType & 0x60) != LIBUSB_REQUEST_TYPE_VENDOR)
        return LIBUSB_ERROR_PIPE;
    const bool in = requestType & LIBUSB_ENDPOINT_IN;
    sim::ChannelA& a = bridge().channelA();
    switch (request) {
    case requestReset:
        if (value == resetChannel) {
            if (interface == 0)
                a.reset();
            else
                fifo_->purgeRx();
        } else if (value == purgeFromHost) {
            // The simulated channel numbers its purges the other way round: the chip's 1 becomes 2
            // here, and its 2 becomes 1 below. Channel B keeps nothing the host sent, so it has
            // nothing to drop.
            if (interface == 0)
                a.purge(2);
        } else if (value == purgeToHost) {
            if (interface == 0)
                a.purge(1);
            else
                fifo_->purgeRx();
        } else {
            return LIBUSB_ERROR_PIPE;
        }
        return 0;
    // Accepted without effect, since nothing in this emulation depends on these settings.
    case requestModemControl:
    case requestFlowControl:
    case requestBaudRate:
    case requestLineProperties:
    case requestEventChar:
    case requestErrorChar:
        return 0;
    case requestSetLatency:
        // Kept for both ports because packetReady and nextLook time packets by it; channel A's
        // engine needs it as well for its own timer. Only the low byte counts.
        port.latencyMs = static_cast<uint8_t>(value);
        if (interface == 0)
            a.setLatencyTimer(static_cast<uint8_t>(value));
        return 0;
    case requestGetLatency:
        if (!in || length < 1)
            return LIBUSB_ERROR_PIPE;
        data[0] = port.latencyMs;
        return 1;
    case requestBitMode:
        // The value carries the pin mask in its low byte and the mode in its high byte: 0x020B is
        // mask 0x0B with mode 0x02. Channel B accepts the request and ignores it.
        if (interface == 0)
            a.setBitMode(static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8));
        return 0;
    case requestReadPins:
        if (!in || length < 1)
            return LIBUSB_ERROR_PIPE;
        data[0] = interface == 0 ? a.lowPins() : 0xFF;
        return 1;
    case requestModemStatus:
        if (!in || length < 2)
            return LIBUSB_ERROR_PIPE;
        data[0] = modemStatus;
        data[1] = lineStatus;
        return 2;
    case requestReadEeprom: {
        if (!in || length < 2)
            return LIBUSB_ERROR_PIPE;
        // The index counts 16-bit words. With 256 bytes there are 128 words, so index 130 wraps to
        // word 2, bytes 4 and 5. The image must hold at least two bytes, or the modulus would be
        // zero.
        const size_t word = index % (eeprom_.size() / 2); // a smaller EEPROM ignores the top address bits
        data[0] = eeprom_[2 * word];
        data[1] = eeprom_[2 * word + 1];
        return 2;
    }
    default:
        return LIBUSB_ERROR_PIPE;
    }
}

int EmulatedFt2232h::bulk(uint8_t endpoint, uint8_t* data, int length, int* transferred, unsigned timeoutMs,
                          const void* owner)
{
    *transferred = 0;
    const int interface = portOfEndpoint(endpoint);
    if (interface < 0)
        return LIBUSB_ERROR_NOT_FOUND;
    Port& port = ports_[interface];
    {
        std::lock_guard lock(claimMutex_);
        if (port.claimedBy != owner)
            return LIBUSB_ERROR_NOT_FOUND; // libusb refuses transfers on an interface the handle has not claimed
    }
    // Held for the whole transfer, sleeps included, so submitting, cancelling or collecting on
    // this port waits until it ends. Transfers queued earlier are replayed first and take their
    // data ahead of this one.
    std::lock_guard lock(port.mutex);
    runQueueLocked(interface);
    Clock& clock = currentClock();
    const int64_t start = clock.nowMicros();
    // A timeout of 0 means no limit. Widening to 64 bits before multiplying keeps long timeouts
    // from overflowing.
    const int64_t deadline = timeoutMs == 0 ? std::numeric_limits<int64_t>::max() : start + int64_t{timeoutMs} * 1000;
    if (endpoint & LIBUSB_ENDPOINT_IN) {
        ++port.bulkIn;
        return bulkIn(interface, data, length, transferred, deadline);
    }
    ++port.bulkOut;
    return bulkOut(interface, data, length, transferred, deadline);
}

int EmulatedFt2232h::bulkOut(int interface, const uint8_t* data, int length, int* transferred, int64_t deadline)
{
    // Rounded up: 513 bytes are 2 packets, which with the default timing cost 125 + 2 * 10 = 145
    // µs. An empty transfer pays only the fixed cost.
    const int64_t packets = (length + packetBytes - 1) / packetBytes;
    const int64_t start = currentClock().nowMicros();
    waitUntil(start + setup_.timing.transferMicros + packets * setup_.timing.packetMicros, deadline);
    if (gone())
        return LIBUSB_ERROR_NO_DEVICE;
    // All or nothing: a write whose cost reaches the deadline times out before any byte is passed
    // on, and *transferred stays 0.
    if (currentClock().nowMicros() >= deadline)
        return LIBUSB_ERROR_TIMEOUT;
    if (interface == 0 && length > 0 && !bridge().channelA().write(data, static_cast<uint32_t>(length)))
        return LIBUSB_ERROR_NO_DEVICE;
    *transferred = length; // channel B's FIFO takes what the host sends; nothing on this board reads it
    return 0;
}

// Sets `bytes` even when it returns false, because nextLook works out the missing amount from it.
// Channel A sends any answer it has at once, while channel B waits for a full packet or the timer:
// with 200 bytes waiting and 16 ms latency, they leave 16,000 µs after the last packet.
bool EmulatedFt2232h::packetReady(int interface, int64_t now, uint32_t room, uint32_t& bytes)
{
    const bool latencyOver = now >= ports_[interface].lastPacketAt + int64_t{ports_[interface].latencyMs} * 1000;
    uint32_t waiting = 0;
    if (interface == 0) {
        // The engine's answers the chip has released (after a send-immediate or its latency timer).
        if (!bridge().channelA().queueStatus(waiting))
            return false;
        bytes = std::min(waiting, room);
        return waiting > 0 || latencyOver;
    }
    if (!fifo_->queueStatus(waiting))
        return false;
    bytes = std::min(waiting, room);
    return waiting >= room || latencyOver;
}

int64_t EmulatedFt2232h::nextLook(int interface, int64_t now, uint32_t room, uint32_t bytes)
{
    int64_t next = ports_[interface].lastPacketAt + int64_t{ports_[interface].latencyMs} * 1000;
    const uint64_t rate = bridge().frontEnd().carrier ? 0 : setup_.bridge.tsByteRate;
    if (interface == 0 || rate == 0)
        return std::min(next, now + microframeMicros);
    // The time until the packet is full: with room for 510, 110 waiting and 4,000,000 bytes per
    // second, 400 bytes are missing and it looks again in 100 µs. The multiplication is done in 32
    // bits, which is enough because room is never above 510.
    if (bytes < room)
        next = std::min<int64_t>(next, now + static_cast<int64_t>(((room - bytes) * 1'000'000 + rate - 1) / rate));
    return next;
}

int EmulatedFt2232h::bulkIn(int interface, uint8_t* data, int length, int* transferred, int64_t deadline)
{
    Clock& clock = currentClock();
    Port& port = ports_[interface];
    // The result is not needed: the loop below looks at least once even if the deadline has come,
    // and times out by itself.
    waitUntil(clock.nowMicros() + setup_.timing.transferMicros, deadline);
    int done = 0;
    for (;;) {
        const int slot = std::min(packetBytes, length - done);
        // Two bytes or fewer leave no room for data behind the status bytes. A 1024-byte buffer
        // takes two full packets, 1020 data bytes in all, and ends here with slot 0.
        if (slot <= 2)
            return 0; // the host's buffer is full
        const uint32_t room = static_cast<uint32_t>(slot - 2);
        uint32_t bytes = 0;
        for (;;) {
            if (gone())
                return LIBUSB_ERROR_NO_DEVICE;
            if (packetReady(interface, clock.nowMicros(), room, bytes))
                break;
            // On a timeout *transferred still counts the packets already written, so the caller
            // can use what arrived.
            if (!waitUntil(nextLook(interface, clock.nowMicros(), room, bytes), deadline))
                return LIBUSB_ERROR_TIMEOUT;
        }
        uint8_t* packet = data + done;
        packet[0] = modemStatus;
        packet[1] = lineStatus;
        uint32_t got = 0;
        const bool read = interface == 0 ? bridge().channelA().read(packet + 2, bytes, got)
                                         : fifo_->read(packet + 2, bytes, got);
        if (!read)
            return LIBUSB_ERROR_NO_DEVICE;
        clock.sleepMicros(setup_.timing.packetMicros);
        // The latency timer starts again when the packet has left, after its time on the wire.
        port.lastPacketAt = clock.nowMicros();
        done += 2 + static_cast<int>(got);
        *transferred = done;
        if (got < room)
            return 0; // a short packet ends the transfer
    }
}

int EmulatedFt2232h::submitIn(libusb_transfer* transfer, const void* owner, const void* context)
{
    const int interface = portOfEndpoint(transfer->endpoint);
    if (interface < 0 || !(transfer->endpoint & LIBUSB_ENDPOINT_IN) || transfer->type != LIBUSB_TRANSFER_TYPE_BULK)
        return LIBUSB_ERROR_NOT_SUPPORTED; // the program queues stream reads only
    Port& port = ports_[interface];
    {
        std::lock_guard lock(claimMutex_);
        if (port.claimedBy != owner)
            return LIBUSB_ERROR_NOT_FOUND;
    }
    // A transfer of length 0 may come without a buffer; the replay completes it without writing to
    // it.
    if (transfer->length < 0 || (transfer->length > 0 && !transfer->buffer))
        return LIBUSB_ERROR_INVALID_PARAM;
    std::lock_guard lock(port.mutex);
    // Replayed before the new transfer joins, so that time already past is charged only to those
    // queued earlier.
    runQueueLocked(interface);
    ++port.bulkIn;
    if (gone())
        return LIBUSB_ERROR_NO_DEVICE;
    // A transfer's fixed cost is paid once, from its submission; one queued behind it follows on at once.
    port.pending.push_back({transfer, context, time_->nowMicros() + setup_.timing.transferMicros});
    // nextMove belongs to the head of the queue, so it is set only if no move is planned yet.
    if (port.nextMove < 0)
        port.nextMove = port.pending.back().startAt;
    return 0;
}

// Only marks the transfer. The replay takes it out once it reaches the head, so a cancelled
// transfer waits for those in front of it, and its completion reports the bytes it already had. A
// second cancel of the same transfer returns false.
bool EmulatedFt2232h::cancel(libusb_transfer* transfer)
{
    for (Port& port : ports_) {
        std::lock_guard lock(port.mutex);
        for (Pending& p : port.pending) {
            if (p.transfer == transfer && !p.cancelled) {
                p.cancelled = true;
                // Makes nextEvent() report something due now, so that whoever waits on it comes to
                // collect the cancellation.
                port.nextMove = currentClock().nowMicros();
                return true;
            }
        }
    }
    return false;
}

// Copies the head into `done` before removing it. References to the head are dead afterwards, so
// the replay must fetch the front again before going on.
void EmulatedFt2232h::finishHeadLocked(Port& port, int status, int64_t at)
{
    const Pending& p = port.pending.front();
    port.done.push_back({{p.transfer, status, p.filled, at}, p.context});
    port.pending.pop_front();
}

bool EmulatedFt2232h::holdsPromptCompletionLocked(const Port& port) const
{
    if (!prompt_)
        return false;
    // Only successful completions stop the queue; cancelled ones and those of a lost device do
    // not. prompt_ is called with the port's mutex held and must not call back into this port.
    for (const Done& d : port.done)
        if (d.completion.status == LIBUSB_TRANSFER_COMPLETED && prompt_(d.context))
            return true;
    return false;
}

// Steps `t` from the last replay's end towards now, one packet or one look at a time, and leaves
// in nextMove when the head can go on, or -1 if nothing is pending. `t` may end past now, because
// a packet that starts in time can finish later: started at 995 with 10 µs on the wire, it is done
// at 1005, and finished() holds it back until then.
void EmulatedFt2232h::runQueueLocked(int interface)
{
    Port& port = ports_[interface];
    const int64_t now = currentClock().nowMicros();
    int64_t t = port.runUntil;
    port.nextMove = -1;
    while (!port.pending.empty()) {
        if (holdsPromptCompletionLocked(port)) {
            port.nextMove = t; // goes on once the program has queued it again
            break;
        }
        Pending& p = port.pending.front();
        if (p.cancelled) {
            // Dated no earlier than now, since the cancellation was not known at the earlier time
            // the replay may stand at.
            finishHeadLocked(port, LIBUSB_TRANSFER_CANCELLED, std::max(t, now));
            continue;
        }
        // A transfer whose fixed cost ran out while others were ahead of it starts right where
        // they ended; an idle port waits for startAt.
        t = std::max(t, p.startAt);
        if (t > now) {
            port.nextMove = t;
            break;
        }
        // From here to the end of this pass, gone(), the simulated bridge and its stream see time
        // `t` and not the present.
        const PinnedBoardTime pinned(t);
        if (gone()) {
            // The whole queue fails together, including transfers marked as cancelled but not yet
            // taken out.
            while (!port.pending.empty())
                finishHeadLocked(port, LIBUSB_TRANSFER_NO_DEVICE, t);
            break;
        }
        const int slot = std::min(packetBytes, p.transfer->length - p.filled);
        if (slot <= 2) {
            finishHeadLocked(port, LIBUSB_TRANSFER_COMPLETED, t); // the host's buffer is full
            continue;
        }
        const uint32_t room = static_cast<uint32_t>(slot - 2);
        uint32_t bytes = 0;
        if (!packetReady(interface, t, room, bytes)) {
            const int64_t next = nextLook(interface, t, room, bytes);
            if (next > now) {
                // Nothing can be sent before `next`, so the stretch up to now is settled and the
                // next replay need not repeat it.
                t = now;
                port.nextMove = next;
                break;
            }
            // Moves on by at least 1 µs, because nextLook can name a time already past, and the
            // loop would then never end.
            t = std::max(next, t + 1);
            continue;
        }
        uint8_t* packet = p.transfer->buffer + p.filled;
        packet[0] = modemStatus;
        packet[1] = lineStatus;
        uint32_t got = 0;
        const bool read = interface == 0 ? bridge().channelA().read(packet + 2, bytes, got)
                                         : fifo_->read(packet + 2, bytes, got);
        if (!read) {
            finishHeadLocked(port, LIBUSB_TRANSFER_NO_DEVICE, t);
            continue;
        }
        t += setup_.timing.packetMicros;
        port.lastPacketAt = t;
        p.filled += 2 + static_cast<int>(got);
        // A buffer with only 1 or 2 bytes left over is completed by the slot test on the next
        // pass.
        if (got < room || p.filled >= p.transfer->length)
            finishHeadLocked(port, LIBUSB_TRANSFER_COMPLETED, t); // a short packet ends the transfer
    }
    port.runUntil = std::max(t, port.runUntil);
}

// Completions come out port by port, channel A's before channel B's, and are not merged by time.
// `mine` runs under the port's mutex, so it must not call back into the chip.
std::vector<EmulatedFt2232h::Completion> EmulatedFt2232h::finished(const std::function<bool(libusb_transfer*)>& mine)
{
    std::vector<Completion> out;
    for (int interface = 0; interface < 2; ++interface) {
        Port& port = ports_[interface];
        std::lock_guard lock(port.mutex);
        runQueueLocked(interface);
        const int64_t now = currentClock().nowMicros();
        for (auto it = port.done.begin(); it != port.done.end();) {
            if (!mine(it->completion.transfer)) {
                ++it;
                continue;
            }
            if (it->completion.at > now)
                break; // the queue finishes in order
            out.push_back(it->completion);
            // Removing it also lifts the hold a prompt completion puts on the queue; the transfers
            // behind it move at the next replay.
            it = port.done.erase(it);
        }
    }
    return out;
}

// Leaves the completions in place, and does not count one whose finishing time is still ahead.
bool EmulatedFt2232h::hasFinished(const std::function<bool(libusb_transfer*)>& mine)
{
    for (int interface = 0; interface < 2; ++interface) {
        Port& port = ports_[interface];
        std::lock_guard lock(port.mutex);
        runQueueLocked(interface);
        const int64_t now = currentClock().nowMicros();
        for (const Done& d : port.done)
            if (mine(d.completion.transfer) && d.completion.at <= now)
                return true;
    }
    return false;
}

void EmulatedFt2232h::catchUp()
{
    for (int interface = 0; interface < 2; ++interface) {
        std::lock_guard lock(ports_[interface].mutex);
        runQueueLocked(interface);
    }
}

// Does not replay anything: it reports what the last replay, submission or cancellation left
// behind, so the queues should be brought up to now first. The time returned may already be past.
int64_t EmulatedFt2232h::nextEvent()
{
    int64_t next = -1;
    const auto earliest = [&next](int64_t at) { next = next < 0 ? at : std::min(next, at); };
    for (Port& port : ports_) {
        std::lock_guard lock(port.mutex);
        if (port.nextMove >= 0)
            earliest(port.nextMove);
        if (!port.done.empty())
            earliest(port.done.front().completion.at);
    }
    return next;
}

// The lock ends on return, so the caller uses the buffer without it.
sim::ChannelB& EmulatedFt2232h::receiveBuffer()
{
    std::lock_guard lock(ports_[1].mutex);
    runQueueLocked(1);
    return *fifo_;
}

// An interface other than 0 or 1 throws. The three counts are read one after the other, not as a
// single snapshot.
EmulatedFt2232h::Counters EmulatedFt2232h::counters(int interface)
{
    const Port& p = ports_.at(static_cast<size_t>(interface));
    return {p.control.load(), p.bulkOut.load(), p.bulkIn.load()};
}

void EmulatedFt2232h::resetCounters()
{
    for (Port& p : ports_) {
        p.control = 0;
        p.bulkOut = 0;
        p.bulkIn = 0;
    }
}

// Transfers that have finished but were not yet collected are not counted.
size_t EmulatedFt2232h::pendingTransfers(int interface)
{
    Port& port = ports_.at(static_cast<size_t>(interface));
    std::lock_guard lock(port.mutex);
    runQueueLocked(interface);
    return port.pending.size();
}

uint8_t EmulatedFt2232h::latencyTimer(int interface) { return ports_.at(static_cast<size_t>(interface)).latencyMs; }

} // namespace ondrel::emu
