#include "app/start_up.h"

#include "hardware/stop_request.h"

namespace ondrel::app {

bool RunStartUp(StartUpSteps& steps)
{
    // A signal ends start-up before its next step (the step under way has failed through at its next
    // transfer or wait); the window then runs the exit steps for what start-up has set.
    const auto stopped = [] { return hw::StopRequested(); };
    if (!steps.ChooseConfigFile() || stopped())
        return false;
    steps.PlaceWindow();
    steps.StartLog();
    if (stopped() || !steps.BringUpBridge() || stopped())
        return false;
    // The hint window goes at the end of start-up, whatever path it takes.
    struct HintRelease {
        StartUpSteps& steps;
        ~HintRelease() { steps.ReleaseHint(); }
    } hintRelease{steps};
    if (!steps.DetectFrontEnd() || stopped() || !steps.IdentifyFrontEnd())
        return false;
    using Step = void (StartUpSteps::*)();
    for (const Step step :
         {&StartUpSteps::InitDemodulator, &StartUpSteps::InitTuners, &StartUpSteps::ReadReferences,
          &StartUpSteps::SetStartValues, &StartUpSteps::ReadConfiguration, &StartUpSteps::StartFrontPanel,
          &StartUpSteps::StartUdp, &StartUpSteps::StartSelection, &StartUpSteps::StartPlayback,
          &StartUpSteps::StartSoundAndTrace, &StartUpSteps::StartProgrammeList, &StartUpSteps::DisablePhoto}) {
        if (stopped())
            return false;
        (steps.*step)();
    }
    return !stopped();
}

} // namespace ondrel::app
