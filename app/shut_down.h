#pragma once
// The two orders in which the receiver ends: the Quit button's, and the window's destruction (closing it,
// the end of the program, the bridge library missing at start-up). Both stop the feeding of the playback
// graph, the timers and the threads, release the graph, the UDP output and the recording, switch the
// bridge's LEDs and LNB supplies off, reset the front end, purge and close both bridge channels, close the
// data log and free the table analysis storage; they differ in order and in a few details, which the steps
// take as arguments. The window performs the steps (ShutDownSteps); these functions only fix the order, so
// that each order can be checked as a trace. A failure raised by a step is swallowed and the next step
// runs, so the clean-up always reaches the bridge's GPIO and channels.
#include "hardware/bridge_devices.h"
#include "hardware/gpio.h"
#include "receiver/receiver_state.h"

#include <cstdint>

namespace ondrel::app {

// One step each; a step with nothing to act on (no reader, graph, client, file or thread) does nothing.
class ShutDownSteps {
public:
    virtual ~ShutDownSteps() = default;
    virtual void StopGraphFeed() = 0;       // GraphRunning := 0
    // Waits, at most `boundMicros`, until a hand-over of the reader to the graph that was under way when
    // the feed stopped has ended; false when the clock cannot time the wait.
    virtual bool AwaitFeedEnd(uint32_t boundMicros) = 0;
    // TmrAnalyseDVB, tmrUpdate, TmrConstell and TimerPhoto; from here on no report or picture is posted
    // (a post under way is aborted).
    virtual void StopTimers() = 0;
    // The stream reader ends and is waited for. With `exitButton` a failed timed wait ends the step at once
    // (false: the Quit button stops there); otherwise the wait for its end always happens.
    virtual bool StopReader(bool exitButton) = 0;
    virtual void ClearAnalysisReset() = 0; // AnalysisResetRequest := 0
    virtual void FreeGraph() = 0;          // FreeDirectShowGraph
    virtual void ReleaseUdp() = 0;         // TsUdpClient disconnected
    virtual void CloseRecording() = 0;     // the recording file, under RecordingLock, "Recording stopped."
    // ClickPhoto disabled; UDPOnOff (and, with `clearUdpOutput`, UdpOutputOn), RecordOnOffBtn and
    // SaveOnOffBtn off.
    virtual void SwitchesOff(bool clearUdpOutput) = 0;
    virtual void BridgeOff() = 0;    // stream LEDs and LNB supplies off, when a device was counted
    virtual void StopThreads() = 0;  // the constellation thread (none here), then the report thread
    // The front-end reset, the purges and the closing of both channels, at most once. `exitButton`: only
    // when channel A was found, and the closes only of the devices that are open; otherwise a 10 ms wait
    // after the reset pulse.
    virtual void CloseChannels(bool exitButton) = 0;
    virtual void CloseDataLog() = 0;  // an empty line, then closed
    virtual void DestroyTables() = 0; // DestroyDvbTables
};

// The Quit button's clean-up, before the window closes. False when a timed wait of the stream reader's
// step failed: nothing after it ran, and the window stays.
bool QuitCleanUp(ShutDownSteps& steps);
// The clean-up of the window's destruction; it always runs to its end.
void DestroyCleanUp(ShutDownSteps& steps);

// What the bridge steps do, for the window's ShutDownSteps.
// Stream LEDs off and the LNB supply off (on the Pro2 edition the second input's too), when a device was
// counted and channel A is open.
void SwitchBridgeOff(hw::BridgeDevices& devices, hw::Gpio& gpio, receiver::ReceiverState& state);
// The front-end reset, purges and closes, when a device was counted and the channels are not closed yet
// (with `exitButton`, also only when channel A was found).
void CloseBridgeChannels(hw::BridgeDevices& devices, hw::Gpio& gpio, receiver::ReceiverState& state, bool exitButton);

} // namespace ondrel::app
