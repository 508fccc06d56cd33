#include "app/start_up.h"

namespace ondrel::app {

bool RunStartUp(StartUpSteps& steps)
{
    if (!steps.ChooseConfigFile())
        return false;
    steps.PlaceWindow();
    steps.StartLog();
    if (!steps.BringUpBridge())
        return false;
    // The hint window goes at the end of start-up, whatever path it takes.
    struct HintRelease {
        StartUpSteps& steps;
        ~HintRelease() { steps.ReleaseHint(); }
    } hintRelease{steps};
    if (!steps.DetectFrontEnd() || !steps.IdentifyFrontEnd())
        return false;
    steps.InitDemodulator();
    steps.InitTuners();
    steps.ReadReferences();
    steps.SetStartValues();
    steps.ReadConfiguration();
    steps.StartFrontPanel();
    steps.StartUdp();
    steps.StartSelection();
    steps.StartPlayback();
    steps.StartSoundAndTrace();
    steps.StartProgrammeList();
    steps.DisablePhoto();
    return true;
}

} // namespace ondrel::app
