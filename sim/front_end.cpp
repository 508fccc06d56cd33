/*
 * Turns a FrontEndSetup into device models on channel A and couples them to a carrier model.
 * BuildFrontEnd picks the demodulator by module kind and attaches it, then attaches the tuners and
 * LNAs behind a gate that asks that demodulator's repeater. AttachCarriers comes second, because
 * it needs the demodulator and tuners stored in the FrontEnd. From then on tuner writes and GPIO
 * changes are passed to the carrier model through callbacks.
 */
#include "front_end.h"

#include "tuner_models.h"

#include "register_file_device.h"

#include <functional>
#include <vector>

namespace ondrel::sim {

namespace {

constexpr uint16_t VTH34 = 0xF536;

// The tuner(s) and LNAs of a module kind, behind the repeater (`open` tells whether it is).
TunerModels attachTunersAndLnas(ChannelA& channel, Time& time, int nimKind, const std::function<bool()>& open,
                                std::map<uint8_t, std::shared_ptr<I2cDevice>>& attached)
{
    TunerModels models = attachTunerModels(channel, time, nimKind, open);
    const std::pair<uint8_t, std::shared_ptr<I2cDevice>> chips[] = {
        {0xC0, models.tuner}, {0xC6, models.secondTuner}, {0xC8, models.lna}, {0xCE, models.secondLna}};
    // Positions the module kind leaves empty get no entry, so an address found in the map has a
    // chip behind it.
    for (const auto& [address, chip] : chips)
        if (chip)
            attached[address] = chip;
    return models;
}

// The chip of a second demodulator follows from its address alone: 0xD2 and 0xD6 give an STV0910,
// other addresses an STV0903.
DemodChip chipAt(uint8_t address) { return address == 0xD2 || address == 0xD6 ? DemodChip::Stv0910 : DemodChip::Stv0903; }

} // namespace

bool DemodulatorOfKind(int nimKind, DemodChip& chip, uint8_t& address)
{
    switch (nimKind) {
    case 1:
    case 4: chip = DemodChip::Stv0903; address = 0xD0; return true;
    case 2: chip = DemodChip::Stv0913; address = 0xD0; return true;
    case 3: chip = DemodChip::Stv0903; address = 0xD4; return true;
    case 5:
    case 6: chip = DemodChip::Stv0910; address = 0xD2; return true;
    case 7: chip = DemodChip::Stv0910; address = 0xD6; return true;
    // Kind 0 ends here too. `chip` and `address` are left unwritten, so the caller must not use
    // them after false.
    default: return false;
    }
}

FrontEnd BuildFrontEnd(ChannelA& channel, Time& time, const FrontEndSetup& setup)
{
    FrontEnd fe;
    DemodChip chip{};
    if (!DemodulatorOfKind(setup.nimKind, chip, fe.demodAddress)) {
        // The pointers stay null as well, and AttachCarriers takes the null demodulator as its
        // sign to do nothing.
        fe.demodAddress = 0;
        return fe;
    }
    fe.demodulator = std::make_shared<Demodulator>(chip);
    if (setup.demodIdentity >= 0)
        fe.demodulator->setIdentity(static_cast<uint8_t>(setup.demodIdentity));
    if (setup.writeTestReadback >= 0) {
        fe.demodulator->own(VTH34);
        fe.demodulator->setReg(VTH34, static_cast<uint8_t>(setup.writeTestReadback));
    }
    channel.attach(fe.demodAddress, fe.demodulator);

    // A second chip at the first one's address is left out without an error: kind 5 with 0xD2
    // given here has a single demodulator.
    if (setup.secondDemodAddress >= 0 && setup.secondDemodAddress != fe.demodAddress) {
        fe.secondDemodAddress = static_cast<uint8_t>(setup.secondDemodAddress);
        fe.secondDemodulator = std::make_shared<Demodulator>(chipAt(fe.secondDemodAddress));
        if (setup.secondDemodIdentity >= 0)
            fe.secondDemodulator->setIdentity(static_cast<uint8_t>(setup.secondDemodIdentity));
        channel.attach(fe.secondDemodAddress, fe.secondDemodulator);
    }

    // The gate is asked with the channel's lock held: it only looks at the demodulator's registers.
    std::weak_ptr<Demodulator> demod = fe.demodulator;
    // The closure does not own the demodulator; once that is gone, the gate counts as closed. The
    // second demodulator's repeaters have no influence on it.
    const std::function<bool()> open = [demod] {
        const auto d = demod.lock();
        return d && d->anyRepeaterOpen();
    };
    fe.tuners = attachTunersAndLnas(channel, time, setup.nimKind, open, fe.behindRepeater);
    return fe;
}

void AttachCarriers(FrontEnd& fe, ChannelA& channelA, ChannelB& channelB, Time& time, int nimKind, double loErrorPpm,
                    std::vector<CarrierModel::Carrier> carriers)
{
    // Leaves before anything is changed, so existing listeners and channel B's feed stay as they
    // were.
    if (!fe.demodulator || carriers.empty())
        return;
    CarrierModel::Tuners tuners{fe.tuners.tuner, fe.tuners.secondTuner};
    if (nimKind == 5 || nimKind == 6)
        tuners.inputB = fe.tuners.tuner; // one chip, its input switch routes A or B
    fe.carrier = std::make_shared<CarrierModel>(time, fe.demodulator->chip(), nimKind, loErrorPpm, tuners,
                                                std::move(carriers));
    // The listeners hold the model weakly: the tuners and the channel outlive no one they keep alive.
    const std::weak_ptr<CarrierModel> model = fe.carrier;
    fe.demodulator->setBehaviour(fe.carrier);
    // Goes through the chips, not the inputs, so the tuner that serves both inputs in kinds 5 and
    // 6 is not registered twice.
    for (const auto& tuner : {fe.tuners.tuner, fe.tuners.secondTuner})
        if (tuner)
            tuner->setWriteListener([model] {
                // A write that comes after the model is gone is ignored.
                if (const auto m = model.lock())
                    m->tunerWritten();
            });
    channelA.setGpioListener([model](const GpioOutputs& outputs) {
        if (const auto m = model.lock())
            m->gpioChanged(outputs);
    });
    channelB.setFeed(fe.carrier);
}

} // namespace ondrel::sim
