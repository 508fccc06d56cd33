/*
 * Keeps losses in a queue ordered by position; a reader limits itself with before() and collects
 * the front loss with take() on reaching it.
 */
#include "stream_gaps.h"

#include <limits>

namespace ondrel::d2xx {

uint64_t StreamGaps::add(uint64_t at, uint64_t bytes, bool estimated)
{
    uint64_t dropped = 0;
    if (!gaps_.empty() && (gaps_.back().at == at || gaps_.size() >= mostGaps)) {
        Gap& last = gaps_.back();
        // At the limit, a loss of 5 at 100 and a new 7 at 130 become 42 lost at 100, 30 of them
        // dropped.
        dropped = at - last.at;
        last.lost.bytes += dropped + bytes;
        last.lost.estimated = last.lost.estimated || estimated;
        return dropped;
    }
    gaps_.push_back({at, {bytes, estimated}});
    return dropped;
}

uint64_t StreamGaps::before(uint64_t taken) const
{
    if (gaps_.empty())
        return std::numeric_limits<uint64_t>::max();
    return gaps_.front().at > taken ? gaps_.front().at - taken : 0;
}

bool StreamGaps::take(uint64_t taken, StreamGap& gap)
{
    if (gaps_.empty() || gaps_.front().at != taken)
        return false;
    gap = gaps_.front().lost;
    gaps_.pop_front();
    return true;
}

} // namespace ondrel::d2xx
