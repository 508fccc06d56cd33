#pragma once
// The front-end module of a simulated bridge: its demodulator on channel A's I2C bus and, behind the
// demodulator's I2C repeater, its tuner(s) and LNAs; built from the scenario's FrontEndSetup.
#include "carrier_model.h"
#include "channel_a.h"
#include "demodulator.h"
#include "front_end_setup.h"
#include "i2c_device.h"
#include "sim_time.h"
#include "tuner_models.h"

#include <cstdint>
#include <map>
#include <memory>

namespace ondrel::sim {

struct FrontEnd {
    uint8_t demodAddress = 0; // 0 without a front end
    std::shared_ptr<Demodulator> demodulator;
    uint8_t secondDemodAddress = 0;
    std::shared_ptr<Demodulator> secondDemodulator; // a second chip answering on the bus, if the scenario has one
    // The chips behind the repeater, by 8-bit write address, and the same chips by kind.
    std::map<uint8_t, std::shared_ptr<I2cDevice>> behindRepeater;
    TunerModels tuners;
    // The carriers on the module's inputs, when the scenario gives any.
    std::shared_ptr<CarrierModel> carrier;
};

// The demodulator of a module kind: its chip and 8-bit write address (kind 0 and unknown kinds: none,
// false).
bool DemodulatorOfKind(int nimKind, DemodChip& chip, uint8_t& address);

// Attaches the module of `setup` to the channel's bus.
FrontEnd BuildFrontEnd(ChannelA& channel, Time& time, const FrontEndSetup& setup);

// Puts the carriers on the module's inputs: the demodulator, the tuners and the GPIO outputs of channel
// A tell the carrier model how the board is set, and channel B carries its stream. A module without a
// demodulator receives nothing.
void AttachCarriers(FrontEnd& frontEnd, ChannelA& channelA, ChannelB& channelB, Time& time, int nimKind,
                    double loErrorPpm, std::vector<CarrierModel::Carrier> carriers);

} // namespace ondrel::sim
