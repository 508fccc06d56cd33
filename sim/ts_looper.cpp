#include "ts_looper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace ondrel::sim {

namespace {

constexpr size_t packetSize = 188;
constexpr uint16_t nullPid = 0x1FFF;
constexpr uint64_t wrap33 = uint64_t{1} << 33;
constexpr int64_t pcrWrap = static_cast<int64_t>(wrap33) * 300;

uint16_t pidOf(const uint8_t* p) { return static_cast<uint16_t>(((p[1] & 0x1F) << 8) | p[2]); }
bool hasPayload(const uint8_t* p) { return (p[3] & 0x10) != 0; }
bool hasAdaptation(const uint8_t* p) { return (p[3] & 0x20) != 0; }

// The PCR of a packet (27 MHz), if it carries one.
std::optional<int64_t> pcrOf(const uint8_t* p)
{
    if (!hasAdaptation(p) || p[4] < 7 || !(p[5] & 0x10))
        return std::nullopt;
    const uint8_t* b = p + 6;
    const uint64_t base = (uint64_t{b[0]} << 25) | (uint64_t{b[1]} << 17) | (uint64_t{b[2]} << 9) |
                          (uint64_t{b[3]} << 1) | (b[4] >> 7);
    const uint64_t extension = ((b[4] & 1u) << 8) | b[5];
    return static_cast<int64_t>(base * 300 + extension);
}

void writePcrBase(uint8_t* b, uint64_t base)
{
    b[0] = static_cast<uint8_t>(base >> 25);
    b[1] = static_cast<uint8_t>(base >> 17);
    b[2] = static_cast<uint8_t>(base >> 9);
    b[3] = static_cast<uint8_t>(base >> 1);
    b[4] = static_cast<uint8_t>(((base & 1) << 7) | (b[4] & 0x7F));
}

uint64_t pcrBaseOf(const uint8_t* b)
{
    return (uint64_t{b[0]} << 25) | (uint64_t{b[1]} << 17) | (uint64_t{b[2]} << 9) | (uint64_t{b[3]} << 1) |
           (b[4] >> 7);
}

// A PES time stamp (PTS or DTS field of five bytes, marker bits kept).
uint64_t timeStampOf(const uint8_t* b)
{
    return (static_cast<uint64_t>((b[0] >> 1) & 7u) << 30) | (uint64_t{b[1]} << 22) | (static_cast<uint64_t>(b[2] >> 1) << 15) |
           (uint64_t{b[3]} << 7) | (b[4] >> 1);
}

void writeTimeStamp(uint8_t* b, uint64_t v)
{
    b[0] = static_cast<uint8_t>((b[0] & 0xF1) | ((v >> 29) & 0x0E));
    b[1] = static_cast<uint8_t>(v >> 22);
    b[2] = static_cast<uint8_t>(((v >> 14) & 0xFE) | (b[2] & 1));
    b[3] = static_cast<uint8_t>(v >> 7);
    b[4] = static_cast<uint8_t>(((v << 1) & 0xFE) | (b[4] & 1));
}

// Where the PTS and DTS of a packet that starts a PES packet sit (-1: absent).
void findTimeStamps(const uint8_t* p, int8_t& pts, int8_t& dts)
{
    pts = dts = -1;
    if (!(p[1] & 0x40) || !hasPayload(p))
        return;
    const size_t start = 4 + (hasAdaptation(p) ? 1u + p[4] : 0u);
    if (start + 19 > packetSize)
        return;
    const uint8_t* s = p + start;
    if (s[0] != 0 || s[1] != 0 || s[2] != 1)
        return;
    // Stream types without the optional PES header.
    switch (s[3]) {
    case 0xBC: case 0xBE: case 0xBF: case 0xF0: case 0xF1: case 0xF2: case 0xF8: case 0xFF: return;
    default: break;
    }
    const int flags = s[7] >> 6;
    if (flags & 2)
        pts = static_cast<int8_t>(start + 9);
    if (flags == 3)
        dts = static_cast<int8_t>(start + 14);
}

// The signed distance b - a of two 33-bit clock values, taken the short way round.
int64_t clockDistance(uint64_t a, uint64_t b)
{
    int64_t d = static_cast<int64_t>((b - a) & (wrap33 - 1));
    return d >= static_cast<int64_t>(wrap33 / 2) ? d - static_cast<int64_t>(wrap33) : d;
}

} // namespace

std::unique_ptr<TsLooper> TsLooper::create(const std::vector<uint8_t>& clip, double bitRate, std::string& error)
{
    if (!(bitRate >= 1000)) {
        error = "the carrier's bit rate is too low for a transport stream";
        return nullptr;
    }
    std::unique_ptr<TsLooper> looper(new TsLooper());
    looper->clip_.assign(clip.begin(), clip.begin() + static_cast<ptrdiff_t>(clip.size() / packetSize * packetSize));
    looper->bitRateMilli_ = static_cast<uint64_t>(std::llround(bitRate * 1000));
    looper->slotNumerator_ = static_cast<Uint128>(packetSize * 8) * 27'000'000u * 1000u;
    if (!looper->analyse(error))
        return nullptr;
    return looper;
}

bool TsLooper::analyse(std::string& error)
{
    const size_t count = clip_.size() / packetSize;
    if (count == 0) {
        error = "no transport packets";
        return false;
    }
    // The packets to send, with the PCRs that pace them.
    std::vector<std::pair<size_t, int64_t>> pcrs; // (index in packets_, unwrapped PCR)
    std::optional<uint16_t> pcrPid;
    std::map<uint16_t, std::pair<int, int>> ccRange; // first and last counter of payload packets
    std::map<uint16_t, std::vector<int64_t>> stamps;  // PTS of each PID, unwrapped against the first one
    std::optional<uint64_t> firstStamp;
    for (size_t k = 0; k < count; ++k) {
        const uint8_t* p = clip_.data() + k * packetSize;
        if (p[0] != 0x47) {
            error = "packet " + std::to_string(k) + " does not start with the sync byte";
            return false;
        }
        const uint16_t pid = pidOf(p);
        if (pid == nullPid)
            continue;
        Packet packet{static_cast<uint32_t>(k * packetSize), 0, 0, false};
        if (const auto pcr = pcrOf(p)) {
            packet.pcr = true;
            if (!pcrPid)
                pcrPid = pid;
            if (pid == *pcrPid) {
                int64_t value = *pcr;
                if (!pcrs.empty()) {
                    // Unwrap: a clock that fell back by more than half its range went round.
                    while (value < pcrs.back().second - pcrWrap / 2)
                        value += pcrWrap;
                }
                pcrs.emplace_back(packets_.size(), value);
            }
        }
        findTimeStamps(p, packet.pts, packet.dts);
        if (packet.pts >= 0) {
            const uint64_t pts = timeStampOf(p + packet.pts);
            if (!firstStamp)
                firstStamp = pts;
            stamps[pid].push_back(clockDistance(*firstStamp, pts));
        }
        if (hasPayload(p)) {
            auto [it, fresh] = ccRange.try_emplace(pid, p[3] & 0x0F, p[3] & 0x0F);
            if (!fresh)
                it->second.second = p[3] & 0x0F;
        }
        packets_.push_back(packet);
    }
    if (pcrs.size() < 2 || pcrs.back().second <= pcrs.front().second) {
        error = "the clip has fewer than two PCRs: it cannot be paced";
        return false;
    }

    // Each packet is due when the programme clock reaches it: between two PCRs the clock is spread
    // evenly over the packets; before the first and after the last it runs on at the nearest pace.
    auto pace = [&](size_t a, size_t b) {
        return static_cast<double>(pcrs[b].second - pcrs[a].second) /
               static_cast<double>(pcrs[b].first - pcrs[a].first);
    };
    size_t segment = 0;
    for (size_t k = 0; k < packets_.size(); ++k) {
        while (segment + 2 < pcrs.size() && k > pcrs[segment + 1].first)
            ++segment;
        const auto& [index, value] = pcrs[segment];
        packets_[k].due = value + std::llround((static_cast<double>(k) - static_cast<double>(index)) *
                                               pace(segment, segment + 1));
    }
    const int64_t first = packets_.front().due;
    for (Packet& p : packets_)
        p.due -= first;
    for (size_t k = 1; k < packets_.size(); ++k)
        packets_[k].due = std::max(packets_[k].due, packets_[k - 1].due);

    // The clip's length: from its earliest presentation to the end of its latest one (which lasts the
    // shortest step between the time stamps of its PID), and never less than its PCRs span with one
    // more of their mean steps, so the programme clock keeps rising across the seam.
    const int64_t pcrSpan = pcrs.back().second - pcrs.front().second;
    const int64_t byPcrs = pcrSpan / static_cast<int64_t>(pcrs.size() - 1) * static_cast<int64_t>(pcrs.size());
    int64_t start = 0, end = 0, lastStep = 0;
    bool anyStamp = false;
    for (auto& [pid, values] : stamps) {
        std::sort(values.begin(), values.end());
        int64_t step = 0;
        for (size_t i = 1; i < values.size(); ++i)
            if (values[i] > values[i - 1] && (step == 0 || values[i] - values[i - 1] < step))
                step = values[i] - values[i - 1];
        if (!anyStamp || values.front() < start)
            start = values.front();
        if (!anyStamp || values.back() >= end - lastStep) {
            end = values.back() + step;
            lastStep = step;
        }
        anyStamp = true;
    }
    const int64_t byStamps = anyStamp ? end - start : 0;
    loop90_ = static_cast<uint64_t>(std::max(byStamps, (byPcrs + 299) / 300));

    for (Packet& p : packets_) {
        const uint16_t pid = pidOf(clip_.data() + p.offset);
        if (const auto it = ccRange.find(pid); it != ccRange.end())
            p.ccShift = static_cast<uint8_t>((it->second.second + 1 - it->second.first) & 0x0F);
    }
    return true;
}

void TsLooper::nextSlot(bool build)
{
    const auto slotTime = static_cast<int64_t>(slot_ * slotNumerator_ / bitRateMilli_);
    const Packet& p = packets_[next_];
    const int64_t due = p.due + static_cast<int64_t>(pass_ * loop90_ * 300);
    ++slot_;
    if (due > slotTime) {
        if (build) {
            std::memset(current_, 0xFF, sizeof current_);
            current_[0] = 0x47;
            current_[1] = 0x1F;
            current_[2] = 0xFF;
            current_[3] = 0x10;
        }
        return;
    }
    if (build) {
        std::memcpy(current_, clip_.data() + p.offset, packetSize);
        const uint64_t advance = pass_ * loop90_;
        current_[3] = static_cast<uint8_t>((current_[3] & 0xF0) | ((current_[3] + pass_ * p.ccShift) & 0x0F));
        if (p.pcr)
            writePcrBase(current_ + 6, (pcrBaseOf(current_ + 6) + advance) & (wrap33 - 1));
        if (p.pts >= 0)
            writeTimeStamp(current_ + p.pts, (timeStampOf(current_ + p.pts) + advance) & (wrap33 - 1));
        if (p.dts >= 0)
            writeTimeStamp(current_ + p.dts, (timeStampOf(current_ + p.dts) + advance) & (wrap33 - 1));
    }
    if (++next_ == packets_.size()) {
        next_ = 0;
        ++pass_;
    }
}

void TsLooper::read(uint8_t* out, size_t n)
{
    while (n > 0) {
        if (currentUsed_ == packetSize) {
            nextSlot(true);
            currentUsed_ = 0;
        }
        const size_t chunk = std::min(n, packetSize - currentUsed_);
        std::memcpy(out, current_ + currentUsed_, chunk);
        currentUsed_ += chunk;
        out += chunk;
        n -= chunk;
        position_ += chunk;
    }
}

void TsLooper::skip(uint64_t n)
{
    const uint64_t inCurrent = std::min<uint64_t>(n, packetSize - currentUsed_);
    currentUsed_ += inCurrent;
    n -= inCurrent;
    position_ += inCurrent;
    for (; n >= packetSize; n -= packetSize, position_ += packetSize)
        nextSlot(false);
    if (n > 0) {
        nextSlot(true);
        currentUsed_ = n;
        position_ += n;
    }
}

} // namespace ondrel::sim
