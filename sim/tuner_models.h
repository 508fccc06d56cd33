#pragma once
// The tuner(s) and LNAs of a front-end module, attached to channel A's bus behind the demodulator's
// I2C repeater. By NIM kind: 1 and 4 an STV6110 at 0xC0; 2 an STV6111 at 0xC0 (16 MHz reference); 3 an
// STB6100 at 0xC0; 5 an STV6120 at 0xC0; 6 the same with STVVGLNAs at 0xC8 and 0xCE; 7 two STV6111 at
// 0xC0 and 0xC6 (15 MHz reference). Kind 0 (and any other) has none.
#include "channel_a.h"
#include "lna_stvvglna.h"
#include "sim_time.h"
#include "tuner_register_model.h"

#include <functional>
#include <memory>

namespace ondrel::sim {

struct TunerModels {
    std::shared_ptr<TunerRegisterModel> tuner; // at 0xC0
    std::shared_ptr<TunerRegisterModel> secondTuner; // kind 7: at 0xC6
    std::shared_ptr<StvvglnaModel> lna; // kind 6: at 0xC8
    std::shared_ptr<StvvglnaModel> secondLna; // kind 6: at 0xCE
};

// Creates the chips of the kind and attaches them to `channel`; each answers only while `repeaterOpen`
// says so (it is called with the channel's lock held and must not call back into the channel).
TunerModels attachTunerModels(ChannelA& channel, Time& time, int nimKind, std::function<bool()> repeaterOpen);

} // namespace ondrel::sim
