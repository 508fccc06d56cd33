/*
 * Stands in for everything around the stream reader in its tests: the driver library, the graph,
 * the window, the settings, a UDP listener and scratch directories. Tests queue byte vectors as
 * scripted answers, which the library hands out in order, cut to the size each read asks for.
 * Numbered blocks carry their own position in every packet, so whatever reaches the graph, the
 * network or a recording can be decoded again and checked for damage, gaps and order. Hooks in the
 * driver calls let a test act at an exact moment of the reader's work.
 */
#include "stream/reader/reader_rig.h"

#include "hardware/clock.h"

#include <arpa/inet.h>
#include <sched.h>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace ondrel::testing {

// Each of the seven packets carries the block index in bytes 4 to 7, lowest digit first, and its
// own number in byte 8. Index 100 becomes the digits 36, 1, 0, 0. Four digits hold 24 bits, so
// indices repeat from 16,777,216 on.
std::vector<uint8_t> NumberedBlock(uint32_t index)
{
    std::vector<uint8_t> block(kBlock, 0x00);
    for (int p = 0; p < 7; ++p) {
        uint8_t* packet = block.data() + p * kPacket;
        packet[0] = 0x47;
        packet[1] = 0x01; // PID 0x100: not a table the analysis looks at
        packet[2] = 0x00;
        packet[3] = 0x10;
        for (int d = 0; d < 4; ++d) // base-64 digits: no byte of the payload is ever a sync byte
            packet[4 + d] = uint8_t((index >> (6 * d)) & 0x3F);
        packet[8] = uint8_t(p);
        for (int k = 9; k < kPacket; ++k)
            packet[k] = uint8_t(index * 7 + p * 3 + k) & 0x3F; // never a sync byte
    }
    return block;
}

std::vector<uint8_t> NumberedStream(uint32_t first, uint32_t count)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(count) * kBlock);
    for (uint32_t i = 0; i < count; ++i) {
        const std::vector<uint8_t> block = NumberedBlock(first + i);
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    return bytes;
}

// Works on any packet of a block, since all seven carry the index: the digits 36, 1, 0, 0 give 36
// + 64 = 100.
uint32_t BlockIndex(const uint8_t* block)
{
    uint32_t index = 0;
    for (int d = 0; d < 4; ++d)
        index |= uint32_t(block[4 + d] & 0x3F) << (6 * d);
    return index;
}

// The bytes must start on a block boundary. An incomplete tail is left out: 3000 bytes give two
// indices and the last 368 bytes are ignored.
std::vector<uint32_t> BlockIndices(const uint8_t* bytes, size_t length)
{
    std::vector<uint32_t> indices;
    for (size_t at = 0; at + kBlock <= length; at += kBlock)
        indices.push_back(BlockIndex(bytes + at));
    return indices;
}

// Byte position of a packet in the numbered stream: packet 3 of block 2 is at 2 * 1316 + 3 * 188 =
// 3196. The sum is 64 bits wide because high indices pass 4 GiB.
uint64_t PacketOffset(const uint8_t* packet) { return uint64_t(BlockIndex(packet)) * kBlock + uint64_t(packet[8]) * kPacket; }

// The seven packets must follow each other without a hole, but the first may be any packet of a
// numbered block. A broken block leaves `next` alone, so its bytes also count as missing when a
// later good block arrives.
void StreamWitness::Take(const uint8_t* block)
{
    const uint64_t at = PacketOffset(block);
    for (int p = 0; p < 7; ++p) {
        const uint8_t* packet = block + p * kPacket;
        if (packet[0] != 0x47 || packet[8] > 6 || PacketOffset(packet) != at + uint64_t(p) * kPacket) {
            ++broken;
            return;
        }
    }
    ++blocks;
    // A negative `next` means no block has been taken yet, so the stream may begin anywhere. After
    // block 0 `next` is 1316; block 3, at 3948, then adds one gap and 2632 missing bytes.
    if (next >= 0 && at < uint64_t(next)) {
        ++backwards;
    } else if (next >= 0 && at > uint64_t(next)) {
        missing += at - uint64_t(next);
        ++gaps;
    }
    // Set after a step backwards too: 0, 1, 0, 1 counts one step back, and the second 1 is in
    // order again.
    next = int64_t(at + kBlock);
}

void StreamWitness::TakeAll(const uint8_t* bytes, size_t length)
{
    for (size_t at = 0; at + kBlock <= length; at += kBlock)
        Take(bytes + at);
    if (length % kBlock != 0)
        ++broken;
}

d2xx::Status ScriptedLibrary::deviceCount(uint32_t& count)
{
    count = 2;
    return d2xx::status::ok;
}

d2xx::Status ScriptedLibrary::open(uint32_t index, d2xx::Handle& handle)
{
    // Device 1 gets 0x101, the handle the fixture gives to channel B.
    handle = 0x100 + index;
    return d2xx::status::ok;
}

d2xx::Status ScriptedLibrary::read(d2xx::Handle, uint8_t* buffer, uint32_t n, uint32_t& got)
{
    ++readCalls;
    if (onCall)
        onCall();
    // Both hooks run before the script is looked at, so they can still change what this very call
    // delivers.
    if (onRead)
        onRead(readCalls);
    if (readMicros > 0)
        currentClock().sleepMicros(readMicros);
    got = 0;
    if (reads.empty())
        return d2xx::status::ok;
    std::vector<uint8_t>& next = reads.front();
    got = std::min<uint32_t>(n, uint32_t(next.size()));
    std::memcpy(buffer, next.data(), got);
    // An answer longer than the request stays at the front with its rest: 2444 bytes read by 1316
    // leave 1128. An empty answer is used up by one read without data. `taken` numbers the
    // answers, and `lossBefore` is keyed by that number.
    if (got == next.size()) {
        reads.pop_front();
        lossBefore.erase(taken++);
    } else {
        next.erase(next.begin(), next.begin() + got);
    }
    return d2xx::status::ok;
}

d2xx::Status ScriptedLibrary::readStream(d2xx::Handle h, uint8_t* buffer, uint32_t n, uint32_t& got, d2xx::StreamGap& gap)
{
    gap = {};
    // Looked up before read() runs, which may finish the answer and move `taken` on. Without an
    // answer waiting, the loss is kept until its data comes.
    if (const auto it = lossBefore.find(taken); it != lossBefore.end() && !reads.empty()) {
        gap = it->second; // said once, by the read that begins the answer
        it->second = {};
    }
    return read(h, buffer, n, got);
}

d2xx::Status ScriptedLibrary::write(d2xx::Handle, const uint8_t*, uint32_t n, uint32_t& written)
{
    written = n;
    return d2xx::status::ok;
}

d2xx::Status ScriptedLibrary::purge(d2xx::Handle, uint32_t)
{
    ++purgeCalls;
    if (onCall)
        onCall();
    return purgeStatus;
}

d2xx::Status ScriptedLibrary::queueStatus(d2xx::Handle, uint32_t& bytes)
{
    ++queueCalls;
    if (onCall)
        onCall();
    if (queueAnswer != d2xx::status::ok)
        return queueAnswer;
    bytes = queued;
    // The queue then holds all bytes still scripted, and `queued` is ignored: answers of 700 and
    // 616 bytes report 1316.
    if (queueFollowsScript) {
        bytes = 0;
        for (const auto& answer : reads)
            bytes += uint32_t(answer.size());
    }
    return d2xx::status::ok;
}

d2xx::Status ScriptedLibrary::driverVersion(d2xx::Handle, uint32_t& version)
{
    version = 0x00060100;
    return d2xx::status::ok;
}

d2xx::Status ScriptedLibrary::libraryVersion(uint32_t& version)
{
    version = 0x00010500;
    return d2xx::status::ok;
}

d2xx::Status ScriptedLibrary::eepromUserAreaSize(d2xx::Handle, uint32_t& size)
{
    size = 0;
    return d2xx::status::ok;
}

d2xx::Status ScriptedLibrary::eepromUserAreaRead(d2xx::Handle, uint8_t*, uint32_t, uint32_t& got)
{
    got = 0;
    return d2xx::status::ok;
}

stream::SourceCallResult FakeGraph::SetBuffer(int32_t size)
{
    bufferSizes.push_back(size);
    return answer;
}

// Takes no lock itself, while Batches() copies the same vector under `mutex_`; with a second
// thread reading, the caller has to hold that mutex.
stream::SourceCallResult FakeGraph::SendData(const uint8_t* data, int32_t length)
{
    ++handOvers;
    bytes += uint64_t(length);
    if (keep)
        batches.push_back(BlockIndices(data, size_t(length)));
    return answer;
}

void FakeGraph::FreeReleased()
{
    // try_lock does not block, so a lock held elsewhere is noted as false instead of hanging the
    // test.
    const bool free = mutex_.try_lock();
    if (free)
        mutex_.unlock();
    freedWithLockFree.push_back(free);
}

size_t FakeGraph::BatchCount()
{
    std::lock_guard lock(mutex_);
    return size_t(handOvers);
}

std::vector<std::vector<uint32_t>> FakeGraph::Batches()
{
    std::lock_guard lock(mutex_);
    return batches;
}

void FakeMainSide::EnableAnalysisTimerSync()
{
    // The request is used up here: a second call without a new request logs "timer:off".
    events.push_back(request_.load() == 1 ? "timer:on" : "timer:off");
    request_.store(0);
}

stream::StreamOutputsView FakeWindow::View()
{
    // The view points into this window and its functions capture it, so the window must outlive
    // the view.
    stream::StreamOutputsView view;
    view.UDPOnOff = &udpSwitch;
    view.RecordOnOffBtn = &recordSwitch;
    view.LedUDP = &ledUdp;
    view.LedRecord = &ledRecord;
    view.memo = [this](const std::string& line) { memo.push_back(line); };
    view.message = [this](const std::string& text) { messages.push_back(text); };
    view.analysisTimer = [this](bool on) { timer.push_back(on); };
    view.streamDeviceLost = [this] { ++lost; };
    return view;
}

void FakeSettings::Set(const std::string& key, const std::string& value)
{
    std::lock_guard lock(mutex_);
    values_[key] = value;
}

std::optional<std::string> FakeSettings::Get(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

void FakeSettings::Clear()
{
    std::lock_guard lock(mutex_);
    values_.clear();
}

stream::StreamSettings FakeSettings::Access()
{
    return {[this](const std::string& key) { return Get(key); },
            [this](const std::string& key, const std::string& value) { Set(key, value); }};
}

LoopbackReceiver::LoopbackReceiver()
{
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int size = 8 << 20;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    // The port stays 0, so the system picks a free one, and getsockname then tells which.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    socklen_t length = sizeof local;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length);
    port_ = ntohs(local.sin_port);
}

LoopbackReceiver::~LoopbackReceiver()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::vector<std::vector<uint8_t>> LoopbackReceiver::Take()
{
    std::vector<std::vector<uint8_t>> datagrams;
    std::vector<uint8_t> buffer(65536);
    for (;;) {
        const ssize_t r = ::recv(fd_, buffer.data(), buffer.size(), 0);
        // The socket does not block, so a negative result normally means the queue is empty. A
        // datagram of length 0 is kept as an empty vector and does not end the loop.
        if (r < 0)
            return datagrams;
        datagrams.emplace_back(buffer.begin(), buffer.begin() + r);
    }
}

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ondrel-reader-XXXXXX";
    // mkdtemp writes the real name over the X's in `pattern`. On failure `path_` stays empty and
    // the destructor removes nothing.
    if (::mkdtemp(pattern.data()))
        path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::Files() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> TempDir::Read(const std::string& name) const
{
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    // A file that cannot be opened gives an empty vector, just like an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Plays the main thread while the reader runs on its own: posted calls run first, so `done` sees
// their effects. The limit of 60 seconds is real time, not the virtual clock, and ends a stuck
// test with false.
bool ServeUntil(stream::MainThreadMailbox& mailbox, const std::function<bool()>& done)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up) {
        mailbox.Drain();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

} // namespace ondrel::testing

namespace ondrel::testing {

// Mounts a file system of limited size, which takes mount privileges. The mount is visible to this
// thread and to threads it starts afterwards, not to those already running. If a step fails,
// `mounted_` is not set to true.
SmallTmpfs::SmallTmpfs(size_t bytes)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ondrel-tmpfs-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return;
    path_ = pattern;
    // A private copy of the mount table for this thread, so that the mount stays out of the system's.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallTmpfs::~SmallTmpfs()
{
    // Unmounting comes first, as a mount point cannot be removed while in use; MNT_DETACH works
    // even with files still open.
    if (mounted_)
        ::umount2(path_.c_str(), MNT_DETACH);
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

} // namespace ondrel::testing
