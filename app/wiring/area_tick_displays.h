#pragma once
// The refresh tick's displays as the window's areas give them: each display goes straight to the area that
// owns it. Made once every one of those areas exists, and kept while the tick and the lock tracking are.
#include "frontend/tick_displays.h"

namespace ondrel::frontend {
class Constellation;
class DecoderSetup;
class LiveDisplays;
class ExpertRegisters;
class Measurements;
class OffsetTrace;
} // namespace ondrel::frontend

namespace ondrel::stream {
class StreamOutputs;
}

namespace ondrel::app {

class AreaTickDisplays final : public frontend::TickDisplays {
public:
    AreaTickDisplays(frontend::Measurements& measurements, frontend::DecoderSetup& decoder,
                     frontend::LiveDisplays& live, frontend::ExpertRegisters& expert,
                     frontend::Constellation& constellation, frontend::OffsetTrace& trace,
                     stream::StreamOutputs& outputs);

    void AfficheRFlevelSTV0903() override;
    void AfficheMER() override;
    void AfficheNoise() override;
    void AfficheVber() override;
    void AfficheErreurs() override;
    void CnToneTick() override;
    void AfficheFec() override;
    void AfficheAndOptimiseModCod() override;
    void AfficheTimingLock() override;
    void AfficheEqualizer() override;
    void getIQswapState() override;
    void suspendConstellation() override;
    void resumeConstellation() override;
    bool traceInitialised() const override;
    void InitTraceDerot() override;
    void dessineTraceDerot() override;
    void ShowUdpForwarding() override;

private:
    frontend::Measurements& measurements_;
    frontend::DecoderSetup& decoder_;
    frontend::LiveDisplays& live_;
    frontend::ExpertRegisters& expert_;
    frontend::Constellation& constellation_;
    frontend::OffsetTrace& trace_;
    stream::StreamOutputs& outputs_;
};

} // namespace ondrel::app
