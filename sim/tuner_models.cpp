/*
 * Creates the simulated chips of a front-end module and puts them on the channel's bus. The switch
 * only fills the pointers of the result; the steps after it attach whichever are set, at fixed
 * addresses and behind the same repeater condition.
 */
#include "tuner_models.h"

#include "tuner_stb6100.h"
#include "tuner_stv6110.h"
#include "tuner_stv6111.h"
#include "tuner_stv6120.h"

namespace ondrel::sim {

namespace {
constexpr uint8_t tunerAddress = 0xC0;
constexpr uint8_t secondTunerAddress = 0xC6;
constexpr uint8_t lnaAddress = 0xC8;
constexpr uint8_t secondLnaAddress = 0xCE;
constexpr uint32_t singleReferenceKhz = 16000;
constexpr uint32_t dualReferenceKhz = 15000;
} // namespace

TunerModels attachTunerModels(ChannelA& channel, Time& time, int nimKind, std::function<bool()> repeaterOpen)
{
    TunerModels m;
    switch (nimKind) {
    case 1:
    case 4:
        m.tuner = std::make_shared<Stv6110Model>(time);
        break;
    case 2:
        m.tuner = std::make_shared<Stv6111Model>(time, singleReferenceKhz);
        break;
    case 3:
        m.tuner = std::make_shared<Stb6100Model>(time);
        break;
    case 5:
    case 6:
        m.tuner = std::make_shared<Stv6120Model>(time);
        // Kind 6 is the kind 5 tuner with two LNAs added, hence the shared case.
        if (nimKind == 6) {
            m.lna = std::make_shared<StvvglnaModel>(time);
            m.secondLna = std::make_shared<StvvglnaModel>(time);
        }
        break;
    case 7:
        m.tuner = std::make_shared<Stv6111Model>(time, dualReferenceKhz);
        m.secondTuner = std::make_shared<Stv6111Model>(time, dualReferenceKhz);
        break;
    // An unknown kind is no error: all four pointers stay null, nothing is attached, and the
    // caller must check before using them.
    default:
        break;
    }
    if (m.tuner)
        channel.attach(tunerAddress, m.tuner, repeaterOpen);
    if (m.secondTuner)
        channel.attach(secondTunerAddress, m.secondTuner, repeaterOpen);
    if (m.lna)
        channel.attach(lnaAddress, m.lna, repeaterOpen);
    if (m.secondLna)
        channel.attach(secondLnaAddress, m.secondLna, repeaterOpen);
    return m;
}

} // namespace ondrel::sim
