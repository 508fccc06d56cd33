#pragma once
// Notices a bridge device that has gone (unplugged, or its USB link broken). The first operation on the
// receiver's device A or B that fails with "device not found" or an I/O error marks that device lost and,
// once for the bridge, hands a line naming it to the notice. Transfers on a lost device are tried at most
// once a second (MayTry), so nothing keeps a core busy on it; an operation on it that succeeds again ends
// the loss, with a line.
#include "hardware/d2xx/library.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace ondrel::hw {

class DeviceLoss {
public:
    static constexpr int64_t RetryMicros = 1'000'000;

    // Main thread, before any worker runs: where the lines go (from any thread).
    void SetNotice(std::function<void(const std::string&)> notice);
    // The name the lines give device 'A' or 'B' (its description and serial number), when it is opened.
    void Name(char device, const std::string& description, const std::string& serial);
    // Device 'A' or 'B' was opened: it is not lost, and a later loss is said again.
    void Opened(char device);

    // Any thread: the status of an operation on device 'A' or 'B'.
    void Note(char device, d2xx::Status status);
    bool Lost(char device) const { return flag(device).load(std::memory_order_acquire); }
    bool AnyLost() const { return Lost('A') || Lost('B'); }
    // Whether a transfer on `device` may go to the driver now: always while it is not lost, else once per
    // RetryMicros (the caller then tries, and Note sees how it went).
    bool MayTry(char device, int64_t nowMicros);

private:
    std::atomic<bool>& flag(char device) { return device == 'B' ? lostB_ : lostA_; }
    const std::atomic<bool>& flag(char device) const { return device == 'B' ? lostB_ : lostA_; }
    std::string NameOf(char device);

    std::function<void(const std::string&)> notice_;
    std::mutex mutex_; // the names and the retry times
    std::string nameA_ = "channel A";
    std::string nameB_ = "channel B";
    int64_t nextTryA_ = 0;
    int64_t nextTryB_ = 0;
    std::atomic<bool> lostA_{false};
    std::atomic<bool> lostB_{false};
    std::atomic<bool> said_{false};
};

} // namespace ondrel::hw
