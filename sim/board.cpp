#include "board.h"

#include "ts_generator.h"

#include <fstream>
#include <iterator>

namespace ondrel::sim {

bool readFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

Bridge::Bridge(Time& time, const BridgeSetup& setup)
    : setup_(setup), channelA_(time, setup), channelB_(time, {}, setup.tsByteRate),
      frontEnd_(BuildFrontEnd(channelA_, time, setup.frontEnd))
{
    if (setup.unplugAtMicros >= 0)
        channelB_.unplugAt(time.nowMicros() + setup.unplugAtMicros);
}

void Bridge::unplug()
{
    channelA_.unplug();
    channelB_.unplug();
}

std::unique_ptr<Board> Board::create(Time& time, const Scenario& scenario, std::string& error)
{
    std::unique_ptr<Board> board(new Board(time, scenario));
    for (const BridgeSetup& setup : board->scenario_.bridges) {
        std::vector<uint8_t> stream;
        if (setup.tsFile.empty())
            stream = generateTestStream();
        else if (!readFile(setup.tsFile, stream) || stream.empty()) {
            error = "cannot read the stream file " + setup.tsFile;
            return nullptr;
        }
        auto bridge = std::make_unique<Bridge>(time, setup);
        bridge->channelB().setSource(std::move(stream));
        board->bridges_.push_back(std::move(bridge));
    }
    return board;
}

Bridge* Board::bridgeOf(uint32_t deviceIndex)
{
    if (deviceIndex >= scenario_.devices.size())
        return nullptr;
    const int b = scenario_.devices[deviceIndex].bridge;
    if (b < 0 || static_cast<size_t>(b) >= bridges_.size())
        return nullptr;
    return bridges_[b].get();
}

} // namespace ondrel::sim
