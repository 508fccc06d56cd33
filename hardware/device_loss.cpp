/*
 * Tracks whether each bridge channel still answers and paces the transfers on a lost one. Note
 * feeds operation results into atomic lost flags, whose exchange lets one thread alone announce a
 * change; MayTry reads them and spaces the retries. The mutex covers the names and retry times,
 * and the notice is called with it released.
 */
#include "device_loss.h"

namespace ondrel::hw {

void DeviceLoss::SetNotice(std::function<void(const std::string&)> notice) { notice_ = std::move(notice); }

void DeviceLoss::Name(char device, const std::string& description, const std::string& serial)
{
    const std::lock_guard lock(mutex_);
    (device == 'B' ? nameB_ : nameA_) = "\"" + description + "\" (serial " + serial + ")";
}

void DeviceLoss::Opened(char device)
{
    flag(device).store(false, std::memory_order_release);
    said_.store(false, std::memory_order_release);
}

std::string DeviceLoss::NameOf(char device)
{
    const std::lock_guard lock(mutex_);
    return device == 'B' ? nameB_ : nameA_;
}

void DeviceLoss::Note(char device, d2xx::Status status)
{
    std::atomic<bool>& lost = flag(device);
    if (status == d2xx::status::ok) {
        // The plain load spares the usual success the costlier exchange.
        if (lost.load(std::memory_order_acquire) && lost.exchange(false) && notice_)
            notice_("USB device " + NameOf(device) + " answers again");
        return;
    }
    if (status != d2xx::status::ioError && status != d2xx::status::deviceNotFound)
        return;
    if (lost.exchange(true))
        return;
    {
        // Zero means no retry time yet; MayTry sets one on its next call.
        const std::lock_guard lock(mutex_);
        (device == 'B' ? nextTryB_ : nextTryA_) = 0;
    }
    // Both channels of a bridge go together: the bridge is said lost once.
    if (!said_.exchange(true) && notice_)
        notice_("USB device lost: " + NameOf(device) + " does not answer any more (" +
                (status == d2xx::status::deviceNotFound ? "device not found" : "I/O error") +
                "); plug the receiver in again and restart the program");
}

// On a lost device first asked about at 5,000,000, tries are refused until 6,000,000, when one
// caller passes and the next try moves to 7,000,000.
bool DeviceLoss::MayTry(char device, int64_t nowMicros)
{
    if (!Lost(device))
        return true;
    const std::lock_guard lock(mutex_);
    int64_t& next = device == 'B' ? nextTryB_ : nextTryA_;
    if (next == 0)
        next = nowMicros + RetryMicros; // the failure that marked it lost was this second's try
    if (nowMicros < next)
        return false;
    next = nowMicros + RetryMicros;
    return true;
}

} // namespace ondrel::hw
