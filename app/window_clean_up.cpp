// The clean-up's steps on the window: what each step of the two shut-down orders (app/shut_down.h) does to
// the window's areas and the bridge.
#include "main_window.h"

#include "areas.h"
#include "layout/window_layout.h"
#include "messages/station_messages.h"
#include "programme_list_area.h"
#include "reports/picture_reports.h"
#include "reports/reception_reports.h"
#include "shut_down.h"
#include "stream_controls.h"

#include "frontend/constellation.h"
#include "frontend/refresh_controls.h"
#include "frontend/refresh_tick.h"
#include "hardware/i2c_master.h"
#include "hardware/stop_request.h"
#include "stream/analysis/ts_analysis.h"
#include "stream/playback/playback_graph.h"

#include <QTimer>

namespace ondrel::app {

// The clean-up's steps on this window's areas and the bridge.
class MainWindow::CleanUpSteps final : public ShutDownSteps {
public:
    explicit CleanUpSteps(MainWindow& w) : w_(w) {}

    void StopGraphFeed() override { w_.areas_->state.GraphRunning = false; }
    bool AwaitFeedEnd(uint32_t boundMicros) override { return stream::AwaitHandOverEnd(boundMicros).precise; }
    void StopTimers() override
    {
        w_.areas_->layout->ShutDownBegun(); // no title-bar release starts a timer again
        w_.areas_->programmeList->TmrAnalyseDVB->stop();
        w_.areas_->refreshTick->Stop();
        w_.areas_->constellation->Stop(); // TmrConstell
        w_.areas_->messages->Stop();      // TimerSendMessage, and the listener: no message is taken any more
        // TimerPhoto too, and no report is posted any more: the steps below wait, and a post that
        // started meanwhile would go out after the stop.
        w_.areas_->pictures->StopForExit();
        w_.areas_->reports->StopPostingForExit();
    }
    bool StopReader(bool exitButton) override { return outputs().StopGetTSThread(exitButton); }
    void ClearAnalysisReset() override { w_.areas_->analysis->AnalysisResetRequest = 0; }
    void FreeGraph() override { stream::FreeDirectShowGraph(); }
    void ReleaseUdp() override { outputs().ReleaseUdp(); }
    void CloseRecording() override { outputs().CloseRecordingForExit(); }
    void SwitchesOff(bool clearUdpOutput) override
    {
        // TimerPhoto stopped with the other timers.
        w_.areas_->refreshControls->ClickPhoto->setEnabled(false);
        if (clearUdpOutput)
            outputs().SetUdpSwitch(false); // UdpOutputOn too
        else
            w_.areas_->streamControls->UDPOnOff->SetTag(0);
        outputs().SetRecordSwitch(false);
        w_.areas_->reports->SwitchSaveOffForExit();
    }
    void BridgeOff() override { SwitchBridgeOff(w_.devices_, w_.areas_->i2cMaster->gpio, w_.areas_->state); }
    // No constellation thread: the constellation is drawn on the main thread.
    void StopThreads() override { w_.areas_->reports->StopWebThreadForExit(); }
    void CloseChannels(bool exitButton) override
    {
        CloseBridgeChannels(w_.devices_, w_.areas_->i2cMaster->gpio, w_.areas_->state, exitButton);
    }
    void CloseDataLog() override { w_.areas_->reports->CloseDataLog(); }
    void DestroyTables() override { w_.areas_->analysis->DestroyDvbTables(); }

private:
    stream::StreamOutputs& outputs() { return w_.areas_->streamControls->Outputs(); }
    MainWindow& w_;
};

bool MainWindow::CleanUp(bool exitButton)
{
    // The exit steps reach the board also after a signal ended the handler or the start-up under way.
    hw::BeginExitSteps();
    CleanUpSteps steps(*this);
    if (exitButton)
        return QuitCleanUp(steps);
    DestroyCleanUp(steps);
    return true;
}

} // namespace ondrel::app
