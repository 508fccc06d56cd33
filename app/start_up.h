#pragma once
// The receiver's start-up order, from the configuration file's name to the automatic programme list. The
// window performs the steps (StartUpSteps); RunStartUp only fixes their order and where a failed step ends
// it, so that the order can be checked as a trace. The hint window a step puts up is released once the
// bridge is up, whichever way start-up ends from there. A signal (a stop requested, hardware/stop_request.h)
// ends start-up before the next step; the step it came in fails through at its next transfer or wait.
namespace ondrel::app {

class StartUpSteps {
public:
    virtual ~StartUpSteps() = default;
    // 1. The configuration file's name from the command line; false when a signal came while its message
    // waited (the program then ends, status 0).
    virtual bool ChooseConfigFile() = 0;
    virtual void PlaceWindow() = 0; // 2. the window's place and size, and where files are read and go
    virtual void StartLog() = 0;    // 3. the log, and an installed program's folders
    // 4. The bridge's channels and I2C; false after a fatal stop (the step has stopped the program).
    virtual bool BringUpBridge() = 0;
    virtual bool DetectFrontEnd() = 0;   // 5. which front end is fitted; false after a fatal stop
    // 6. Its identification and whether the board carries it; 7. the hint window. False when it cannot.
    virtual bool IdentifyFrontEnd() = 0;
    virtual void InitDemodulator() = 0;  // 8. the demodulator's initial set, then the tuner probe
    virtual void InitTuners() = 0;       // 9. the tuners, lamps, LNB supply, search algorithm
    virtual void ReadReferences() = 0;   // 10. the AGC references, loops and stream output
    virtual void SetStartValues() = 0;   // 11. the buffer text and the start symbol rate
    virtual void ReadConfiguration() = 0; // 12. the configuration file and the steps that follow its read
    virtual void StartFrontPanel() = 0;  // 13. the front-panel displays
    virtual void StartUdp() = 0;         // 14. the UDP output and the configuration messages' listener
    virtual void StartSelection() = 0;   // 15. the programme choice
    virtual void StartPlayback() = 0;    // 16. the playback graph
    virtual void StartSoundAndTrace() = 0; // 17, 18. the programme sound, the carrier-offset trace
    virtual void StartProgrammeList() = 0; // 19. the automatic programme list
    virtual void DisablePhoto() = 0;       // 20. no photo before bytes arrive
    virtual void ReleaseHint() = 0;        // the hint window goes
};

// Start-up in order; false when a step stopped it or a signal ended it (the window is then never shown).
bool RunStartUp(StartUpSteps& steps);

} // namespace ondrel::app
