#pragma once
// An FT2232H as the USB host sees it, for running the real libftdi1 without a board: its descriptors
// (vendor 0x0403, product 0x6010, two interfaces with a bulk IN and a bulk OUT endpoint of 512 bytes
// each), the vendor control requests libftdi makes (reset and purges, latency timer, bit mode, baud
// rate and line settings, EEPROM reads), and bulk transfers:
// - OUT on channel A goes to the simulated bridge's MPSSE engine, I2C bus and GPIO lines (sim::ChannelA);
// - IN hands the host packets of 512 bytes, each two modem-status bytes followed by up to 510 data bytes.
//   The chip sends a full packet as soon as it has 510 bytes, and otherwise what it has (maybe nothing)
//   once its latency timer has run out since its last packet; channel A's engine also sends at once
//   after a send-immediate command (sim::ChannelA keeps those answers). A packet shorter than 512 bytes
//   ends the transfer.
// - Channel B's 4 KiB receive buffer is fed by the simulated bridge's stream (the scenario's carriers
//   while the demodulator delivers one, or a free-running stream at its byte rate); what does not fit is
//   lost, as on the chip.
// - Asynchronous bulk IN transfers are run as a host controller runs its queue: one after the other,
//   each taking packets as the chip has them ready, whether or not the program is looking. The work is
//   done when someone looks (the host handling its events, a control request, the test side), packet
//   by packet from where the port was left, at the board time each packet went: a program that was
//   busy for a while finds its queued transfers filled as they would have been. A transfer whose
//   program has a thread waiting for its events (the bus says so: `prompt`) is handed back as it
//   finishes: the queue goes no further until it has been, so that the program queues it again at that
//   board time.
// Time is the program's installed clock, so in tests every wait is virtual: each transfer costs a fixed
// time and each packet its time on the wire (UsbTiming).
#include "ft2232h/eeprom_image.h"

#include "sim/board.h"
#include "sim/channel_b.h"
#include "sim/scenario.h"
#include "sim/sim_time.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct libusb_transfer;

namespace ondrel::emu {

struct UsbTiming {
    int64_t transferMicros = 125; // the fixed cost of every transfer (one USB 2.0 microframe)
    int64_t packetMicros = 10;    // one 512-byte packet on the wire
};

struct Ft2232hSetup {
    uint8_t bus = 1;
    uint8_t address = 4;
    std::string manufacturer = "FTDI";
    std::string product = "Rendax_Pro_TS2";
    std::string serial = "RP2X0001";
    // The simulated bridge behind the chip: channel A's GPIO inputs, engine faults and front end, the
    // carriers or the free-running stream and its byte rate, the first bytes of the EEPROM's user area.
    sim::BridgeSetup bridge;
    std::vector<uint8_t> eeprom; // the EEPROM's bytes; empty: BuildEepromImage of the strings and user area
    std::array<bool, 2> heldElsewhere{}; // another program has claimed interface 0 (A) or 1 (B)
    bool openRefused = false;            // opening the device is not permitted
    size_t receiveBufferBytes = 4096;    // channel B's buffer on the chip
    UsbTiming timing;
};

// The emulated chip of bridge `bridge` of a simulated scenario: its channels' texts without the channel
// letter, the bridge's set-up, and held channels.
Ft2232hSetup SetupOfScenario(const sim::Scenario& scenario, size_t bridge);

class EmulatedFt2232h {
public:
    explicit EmulatedFt2232h(Ft2232hSetup setup);

    // USB side; each returns 0 or a LIBUSB_ERROR_* code (the control request: the bytes it moved).
    const Ft2232hSetup& setup() const { return setup_; }
    bool gone();
    int open();
    int claim(int interface, const void* owner);
    int release(int interface, const void* owner);
    void releaseAll(const void* owner);
    int control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                uint16_t length);
    int bulk(uint8_t endpoint, uint8_t* data, int length, int* transferred, unsigned timeoutMs, const void* owner);
    // USB string descriptors 1, 2, 3 (0: none).
    std::string text(uint8_t index) const;

    // Whether transfers of a program's libusb context are handed back as they finish (see above).
    void setPrompt(std::function<bool(const void* context)> prompt) { prompt_ = std::move(prompt); }
    // Shows the calling thread the board at an earlier time while it hands over what finished then.
    class BoardTimeShown {
    public:
        explicit BoardTimeShown(int64_t at);
        ~BoardTimeShown();
        BoardTimeShown(const BoardTimeShown&) = delete;
        BoardTimeShown& operator=(const BoardTimeShown&) = delete;
    };

    // Asynchronous bulk IN transfers (the transfer's endpoint, buffer and length say what is asked) of
    // the handle `owner` in the libusb context `context`.
    int submitIn(libusb_transfer* transfer, const void* owner, const void* context);
    // False when the transfer is not pending (it finished already).
    bool cancel(libusb_transfer* transfer);
    struct Completion {
        libusb_transfer* transfer = nullptr;
        int status = 0; // libusb_transfer_status
        int length = 0;
        int64_t at = 0; // board time it finished
    };
    // Runs the pending transfers up to now and hands over, in order, those of `mine` finished by now.
    std::vector<Completion> finished(const std::function<bool(libusb_transfer*)>& mine);
    // Whether some of `mine` have finished by now and wait to be handed over.
    bool hasFinished(const std::function<bool(libusb_transfer*)>& mine);
    // Runs both ports' queues up to now (what happened while no program handled its transfers).
    void catchUp();
    // Board time at which a pending transfer can next move or a finished one is due; -1: nothing pending.
    int64_t nextEvent();

    // Test side.
    void unplug();
    // The simulated bridge (its channel B is where the stream comes from).
    sim::Bridge& bridge() { return board_->bridge(0); }
    // The chip's receive buffer of channel B, brought up to now (pending transfers took what they could).
    sim::ChannelB& receiveBuffer();
    struct Counters {
        uint64_t control = 0, bulkOut = 0, bulkIn = 0;
        uint64_t transfers() const { return control + bulkOut + bulkIn; }
    };
    Counters counters(int interface);
    void resetCounters();
    uint8_t latencyTimer(int interface);
    // Asynchronous transfers queued on an interface and not finished yet.
    size_t pendingTransfers(int interface);
    const std::vector<uint8_t>& eeprom() const { return eeprom_; }

private:
    struct Pending {
        libusb_transfer* transfer = nullptr;
        const void* context = nullptr;
        int64_t startAt = 0; // its first packet can go from then on
        int filled = 0;
        bool cancelled = false;
    };
    struct Done {
        Completion completion;
        const void* context = nullptr;
    };
    struct Port {
        std::mutex mutex; // one transfer at a time; the asynchronous queue
        std::atomic<uint64_t> control{0}, bulkOut{0}, bulkIn{0};
        std::atomic<uint8_t> latencyMs{16};
        int64_t lastPacketAt = 0; // the latency timer runs from the last packet sent to the host
        const void* claimedBy = nullptr;
        std::deque<Pending> pending;
        std::deque<Done> done;
        int64_t runUntil = 0;  // the queue has been run up to this board time
        int64_t nextMove = -1; // when the head of the queue can next move
    };

    int bulkIn(int interface, uint8_t* data, int length, int* transferred, int64_t deadline);
    int bulkOut(int interface, const uint8_t* data, int length, int* transferred, int64_t deadline);
    // Bytes the chip would put in a packet now, and whether it sends one now.
    bool packetReady(int interface, int64_t now, uint32_t room, uint32_t& bytes);
    // When to look again while no packet is ready.
    int64_t nextLook(int interface, int64_t now, uint32_t room, uint32_t bytes);
    // Sleeps until `until` (capped at the deadline); false when the deadline has come.
    bool waitUntil(int64_t until, int64_t deadline);
    // Runs the port's queued transfers up to now; the caller holds the port's lock.
    void runQueueLocked(int interface);
    void finishHeadLocked(Port& port, int status, int64_t at);
    // A transfer that finished with data waits to be handed back promptly: the queue stops there.
    bool holdsPromptCompletionLocked(const Port& port) const;

    Ft2232hSetup setup_;
    std::unique_ptr<sim::Time> time_;
    std::unique_ptr<sim::Board> board_;
    std::unique_ptr<sim::ChannelB> fifo_;
    std::vector<uint8_t> eeprom_;
    std::array<Port, 2> ports_;
    std::function<bool(const void*)> prompt_;
    std::mutex claimMutex_;
    std::atomic<bool> unplugged_{false};
    int64_t unplugAt_ = -1;
};

} // namespace ondrel::emu
