#include "channel_a.h"

#include <algorithm>
#include <cstring>

namespace ondrel::sim {

bool ChannelA::write(const uint8_t* data, uint32_t n)
{
    std::lock_guard lock(mutex_);
    if (unplugged_)
        return false;
    trace_.insert(trace_.end(), data, data + n);
    return true;
}

bool ChannelA::queueStatus(uint32_t& bytes)
{
    std::lock_guard lock(mutex_);
    if (unplugged_)
        return false;
    bytes = static_cast<uint32_t>(answers_.size());
    return true;
}

bool ChannelA::read(uint8_t* buffer, uint32_t n, uint32_t& got)
{
    std::lock_guard lock(mutex_);
    if (unplugged_)
        return false;
    got = static_cast<uint32_t>(std::min<size_t>(n, answers_.size()));
    std::memcpy(buffer, answers_.data(), got);
    answers_.erase(answers_.begin(), answers_.begin() + got);
    return true;
}

bool ChannelA::purge(uint32_t mask)
{
    std::lock_guard lock(mutex_);
    if (unplugged_)
        return false;
    if (mask & 1)
        answers_.clear();
    return true;
}

bool ChannelA::reset()
{
    std::lock_guard lock(mutex_);
    if (unplugged_)
        return false;
    answers_.clear();
    bitMode_ = 0;
    return true;
}

bool ChannelA::setBitMode(uint8_t, uint8_t mode)
{
    std::lock_guard lock(mutex_);
    if (unplugged_)
        return false;
    bitMode_ = mode;
    return true;
}

bool ChannelA::setTimeouts(uint32_t readMs, uint32_t)
{
    std::lock_guard lock(mutex_);
    readTimeoutMs_ = readMs;
    return !unplugged_;
}

bool ChannelA::setLatencyTimer(uint8_t)
{
    std::lock_guard lock(mutex_);
    return !unplugged_;
}

bool ChannelA::setUsbParameters(uint32_t, uint32_t)
{
    std::lock_guard lock(mutex_);
    return !unplugged_;
}

void ChannelA::unplug()
{
    std::lock_guard lock(mutex_);
    unplugged_ = true;
}

bool ChannelA::gone()
{
    std::lock_guard lock(mutex_);
    return unplugged_;
}

std::vector<uint8_t> ChannelA::trace()
{
    std::lock_guard lock(mutex_);
    return trace_;
}

void ChannelA::clearTrace()
{
    std::lock_guard lock(mutex_);
    trace_.clear();
}

uint8_t ChannelA::bitMode()
{
    std::lock_guard lock(mutex_);
    return bitMode_;
}

} // namespace ondrel::sim
