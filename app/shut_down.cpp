#include "shut_down.h"

#include "hardware/clock.h"

namespace ondrel::app {

namespace {

constexpr uint32_t FeedEndMicros = 200'000; // the longest wait for the reader's last hand-over
constexpr uint32_t ResetSettleMicros = 10'000;

// Runs one step; a failure it raises is swallowed.
template <typename Step>
void Safely(Step step)
{
    try {
        step();
    } catch (...) {
    }
}

// The reader's step: true when the clean-up goes on (a failure raised inside it counts as done).
bool ReaderStopped(ShutDownSteps& s, bool exitButton)
{
    try {
        return s.StopReader(exitButton);
    } catch (...) {
        return true;
    }
}

} // namespace

bool QuitCleanUp(ShutDownSteps& s)
{
    // 1. The graph is no longer fed; the timers stop.
    Safely([&] { s.StopGraphFeed(); });
    Safely([&] { s.AwaitFeedEnd(FeedEndMicros); });
    Safely([&] { s.StopTimers(); });
    // 2. The stream reader. A failed timed wait ends the handler here (the window stays, and Quit can be
    // pressed again); a failure raised while stopping the reader is swallowed and the clean-up goes on.
    if (!ReaderStopped(s, true))
        return false;
    // 3 to 6. The analysis request, the graph, the UDP output, the recording.
    Safely([&] { s.ClearAnalysisReset(); });
    Safely([&] { s.FreeGraph(); });
    Safely([&] { s.ReleaseUdp(); });
    Safely([&] { s.CloseRecording(); });
    // 7. The switches, then 8. the bridge's LEDs and LNB supplies.
    Safely([&] { s.SwitchesOff(true); });
    Safely([&] { s.BridgeOff(); });
    // 9 to 12. The threads, the channels, the data log, the analysis storage.
    Safely([&] { s.StopThreads(); });
    Safely([&] { s.CloseChannels(true); });
    Safely([&] { s.CloseDataLog(); });
    Safely([&] { s.DestroyTables(); });
    return true;
}

void DestroyCleanUp(ShutDownSteps& s)
{
    Safely([&] { s.StopGraphFeed(); });
    Safely([&] { s.AwaitFeedEnd(FeedEndMicros); });
    Safely([&] { s.StopTimers(); });
    // The window must not go while the reader runs: its end is always waited for.
    ReaderStopped(s, false);
    Safely([&] { s.FreeGraph(); });
    Safely([&] { s.ReleaseUdp(); });
    Safely([&] { s.CloseRecording(); });
    // The bridge before the switches; UdpOutputOn is left as it is.
    Safely([&] { s.BridgeOff(); });
    Safely([&] { s.SwitchesOff(false); });
    Safely([&] { s.StopThreads(); });
    Safely([&] { s.CloseChannels(false); });
    // The analysis request after the channels.
    Safely([&] { s.ClearAnalysisReset(); });
    Safely([&] { s.CloseDataLog(); });
    Safely([&] { s.DestroyTables(); });
}

void SwitchBridgeOff(hw::BridgeDevices& devices, hw::Gpio& gpio, receiver::ReceiverState& state)
{
    if (devices.DeviceCount == 0 || !devices.DeviceOpenA)
        return;
    gpio.WriteTsLeds(false, false);
    gpio.SetHighGpioBits(0x01, false, true); // the LNB supply and 18 V bits cleared
    if (state.BoardEdition.Pro2) {
        state.LnbVoltageInputA = 0;
        gpio.SetLowGpioHighNibble(0); // the second input's supply
        state.LnbVoltageInputB = 0;
    }
}

void CloseBridgeChannels(hw::BridgeDevices& devices, hw::Gpio& gpio, receiver::ReceiverState& state, bool exitButton)
{
    if (devices.DeviceCount == 0 || state.ChannelsClosed || (exitButton && !state.I2cChannelFound))
        return;
    if (devices.DeviceOpenA) {
        gpio.PulseFrontEndReset();
        if (!exitButton)
            WaitMicroseconds(ResetSettleMicros);
    }
    devices.PurgeRxA();
    devices.PurgeRxB();
    devices.PurgeTxA();
    devices.PurgeTxB();
    if (!exitButton || devices.DeviceOpenA)
        devices.CloseDeviceAIfOpen();
    if (!exitButton || devices.DeviceOpenB)
        devices.CloseDeviceBIfOpen();
    state.ChannelsClosed = true;
}

} // namespace ondrel::app
