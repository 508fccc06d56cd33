#pragma once
// The simulated set-up: the device list of the scenario and, for each simulated bridge, its two
// channels and its EEPROM user area.
#include "channel_a.h"
#include "channel_b.h"
#include "displays.h"
#include "front_end.h"
#include "scenario.h"
#include "sim_time.h"

#include <memory>
#include <string>
#include <vector>

namespace ondrel::sim {

class Bridge {
public:
    // `carriers`: the scenario's carriers of this bridge with their streams.
    Bridge(Time& time, const BridgeSetup& setup, std::vector<CarrierModel::Carrier> carriers = {});

    ChannelA& channelA() { return channelA_; }
    ChannelB& channelB() { return channelB_; }
    FrontEnd& frontEnd() { return frontEnd_; }
    Displays& displays() { return displays_; }
    const BridgeSetup& setup() const { return setup_; }

    // The whole bridge goes away (both channels fail from now on).
    void unplug();

private:
    BridgeSetup setup_;
    ChannelA channelA_;
    ChannelB channelB_;
    FrontEnd frontEnd_;
    Displays displays_;
};

class Board {
public:
    // Fails (with the reason) when a stream file of the scenario cannot be read or played.
    static std::unique_ptr<Board> create(Time& time, const Scenario& scenario, std::string& error);

    const Scenario& scenario() const { return scenario_; }
    Time& time() { return time_; }
    // The bridge behind a device-list entry, or nullptr for an unrelated device.
    Bridge* bridgeOf(uint32_t deviceIndex);
    Bridge& bridge(size_t index) { return *bridges_.at(index); }
    size_t bridgeCount() const { return bridges_.size(); }

private:
    Board(Time& time, Scenario scenario) : time_(time), scenario_(std::move(scenario)) {}

    Time& time_;
    Scenario scenario_;
    std::vector<std::unique_ptr<Bridge>> bridges_;
};

} // namespace ondrel::sim
