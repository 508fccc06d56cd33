#pragma once
// The displays the 100 ms refresh tick runs in its order, each owned by one area: the measurements, the
// decoder set-up, the expert panels, the constellation and the carrier-offset trace, and the stream's UDP
// output. The lock tracking runs the decoder's two when the stream lock comes. The window implements it
// over its areas once they all exist; an implementation has to give every display, so none can be left out.
// Main thread only.

namespace ondrel::frontend {

class TickDisplays {
public:
    virtual ~TickDisplays() = default;

    // Measurements.
    virtual void AfficheRFlevelSTV0903() = 0;
    virtual void AfficheMER() = 0;
    virtual void AfficheNoise() = 0;
    virtual void AfficheVber() = 0;
    virtual void AfficheErreurs() = 0;
    // The C/N tone's tick: every third tick while BtnSound is on, the tone of the C/N meter's value.
    virtual void CnToneTick() = 0;

    // Decoder set-up.
    virtual void AfficheFec() = 0;
    virtual void AfficheAndOptimiseModCod() = 0;

    // Expert panels.
    virtual void AfficheTimingLock() = 0;
    virtual void AfficheEqualizer() = 0;
    virtual void getIQswapState() = 0;

    // Constellation and carrier-offset trace.
    virtual void suspendConstellation() = 0;
    virtual void resumeConstellation() = 0;
    virtual bool traceInitialised() const = 0;
    virtual void InitTraceDerot() = 0;
    virtual void dessineTraceDerot() = 0;

    // The stream's UDP output: its lamp and log follow whether the reader forwards at the carrier's rate.
    virtual void ShowUdpForwarding() = 0;
};

} // namespace ondrel::frontend
