/*
 * Passes the calls of the refresh tick and the lock tracking on to seven areas, one call per
 * method, with no check and no state of its own. WireDisplays makes the object once those areas
 * exist and hands it to both LockTracking and RefreshTick, so the two act on the same
 * constellation and trace. The order of the displays is up to these callers, since nothing here
 * remembers whether the constellation is suspended.
 */
#include "app/wiring/area_tick_displays.h"

#include "frontend/constellation.h"
#include "frontend/decoder_setup.h"
#include "frontend/expert_registers.h"
#include "frontend/live_displays.h"
#include "frontend/measurements.h"
#include "frontend/offset_trace.h"
#include "stream/reader/stream_outputs.h"

namespace ondrel::app {

// Only binds the references. They cannot be bound again, so replacing one of these areas later
// means making this object anew.
AreaTickDisplays::AreaTickDisplays(frontend::Measurements& measurements, frontend::DecoderSetup& decoder,
                                   frontend::LiveDisplays& live, frontend::ExpertRegisters& expert,
                                   frontend::Constellation& constellation, frontend::OffsetTrace& trace,
                                   stream::StreamOutputs& outputs)
    : measurements_(measurements), decoder_(decoder), live_(live), expert_(expert), constellation_(constellation),
      trace_(trace), outputs_(outputs)
{
}

void AreaTickDisplays::AfficheRFlevelSTV0903() { measurements_.AfficheRFlevelSTV0903(); }
void AreaTickDisplays::AfficheMER() { measurements_.AfficheMER(); }
void AreaTickDisplays::AfficheNoise() { measurements_.AfficheNoise(); }
void AreaTickDisplays::AfficheVber() { measurements_.AfficheVber(); }
void AreaTickDisplays::AfficheErreurs() { measurements_.AfficheErreurs(); }
void AreaTickDisplays::CnToneTick() { measurements_.SoundTick(); }
void AreaTickDisplays::AfficheFec() { decoder_.AfficheFec(); }
void AreaTickDisplays::AfficheAndOptimiseModCod() { decoder_.AfficheAndOptimiseModCod(); }
void AreaTickDisplays::AfficheTimingLock() { live_.AfficheTimingLock(); }
void AreaTickDisplays::AfficheEqualizer() { live_.AfficheEqualizer(); }
void AreaTickDisplays::getIQswapState() { expert_.getIQswapState(); }
void AreaTickDisplays::suspendConstellation() { constellation_.Suspend(); }
void AreaTickDisplays::resumeConstellation() { constellation_.Resume(); }
// The answer is asked of the trace area at each call and not kept here.
bool AreaTickDisplays::traceInitialised() const { return trace_.TraceInitialised(); }
void AreaTickDisplays::InitTraceDerot() { trace_.InitTraceDerot(); }
void AreaTickDisplays::dessineTraceDerot() { trace_.dessineTraceDerot(); }
void AreaTickDisplays::ShowUdpForwarding() { outputs_.ShowUdpForwarding(); }

} // namespace ondrel::app
