// What the front-panel display writes cost through the simulated board, beside one demodulator register
// read doing the same kind of work (I2C transactions) in the same run: one OLED text line (20 characters
// of the 6x8 font), one Digole value update (position and a 9-character text), a full OLED clear, and the
// display writes of one refresh tick (the RF level and the MER on both displays), which have to fit in the
// tick's 100 ms beside its register reads. Every display byte is a complete I2C transaction with its own
// acknowledge read; sent whole, each Digole byte is a USB write of its own and the OLED's go in units (a
// character's data with the next character's position, two characters of a line at a time), where byte
// by byte every byte costs its own writes and reads. The "Board" runs measure board time with each USB
// transfer costing the argument in microseconds (125: one USB 2.0 microframe; virtual, so the latency
// costs no real time); the "Host" runs measure the program's own processing time with free transfers, as
// the baseline beside them.
#include "sim_i2c_rig.h"

#include "frontend/front_panel_displays.h"
#include "hardware/displays/digole.h"
#include "hardware/displays/display_bus.h"
#include "hardware/displays/oled.h"
#include "receiver/receiver_state.h"
#include "sim/displays.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

using namespace ondrel;

constexpr uint8_t kDemodAddress = 0xD0;

struct Rig : bench::SimI2cRig {
    Rig(int64_t roundTripMicros, bool batched) : SimI2cRig(roundTripMicros, kDemodAddress, batched)
    {
        channelA().attach(hw::Oled::ReceiverAddress, oledScreen);
        channelA().attach(hw::Digole::Address, digoleScreen);
        state.OledDisplayOn = true;
        state.DigoleDisplayOn = true;
        state.ConfigSettings.set("Digole", "22");
        // The displays are set up once, outside the measurement, as at start-up.
        const int64_t latency = roundTripMicros;
        channelA().setRoundTripMicros(0);
        panel.StartUp({"Serit FTS-4335", false, "01255000", "00250"});
        channelA().setRoundTripMicros(latency);
        channelA().resetUsbCounters();
    }
    std::shared_ptr<sim::OledSsd1306> oledScreen = std::make_shared<sim::OledSsd1306>();
    std::shared_ptr<sim::DigoleDisplay> digoleScreen = std::make_shared<sim::DigoleDisplay>();
    receiver::ReceiverState state;
    hw::Oled oled{hw::DisplayBusOn(master->i2c)};
    hw::Digole digole{hw::DisplayBusOn(master->i2c)};
    frontend::FrontPanelDisplays panel{hw::DisplayBusOn(master->i2c), state, nullptr};
};

void run(benchmark::State& state, bool boardTime, const std::function<bool(Rig&)>& work)
{
    Rig rig(boardTime ? state.range(0) : 0, bench::BatchedArg(state, 1));
    bench::RunOnBoard(state, rig, boardTime, [&] { return work(rig); });
    bench::CountUsbTransfers(state, rig);
}

bool registerRead(Rig& r)
{
    uint8_t value = 0;
    return r.master->i2c.ReadDemodRegister(kDemodAddress, 0xF100, value);
}
bool oledLine(Rig& r) { return r.oled.OledWriteText(0, 7, "MER:        12.3dB  ", 1); }
bool digoleValue(Rig& r) { return r.digole.DigoleSetTextPosition(10, 6) && r.digole.DigoleWriteText("12.3dB   "); }
bool oledClear(Rig& r) { return r.oled.OledClear(); }
bool tickWrites(Rig& r)
{
    r.panel.RfLevel(-65);
    r.panel.Mer("12.3dB");
    return r.state.OledDisplayOn && r.state.DigoleDisplayOn;
}

#define DISPLAY_BENCHMARK(name, work)                                                                            \
    void BM_##name##_Board(benchmark::State& state) { run(state, true, work); }                                  \
    void BM_##name##_Host(benchmark::State& state) { run(state, false, work); }                                  \
    BENCHMARK(BM_##name##_Board)->ArgsProduct({{125, 0}, {1, 0}})->UseManualTime()->Unit(benchmark::kMillisecond); \
    BENCHMARK(BM_##name##_Host)->ArgsProduct({{0}, {1, 0}})->Unit(benchmark::kMillisecond)

DISPLAY_BENCHMARK(RegisterRead, registerRead);
DISPLAY_BENCHMARK(OledTextLine, oledLine);
DISPLAY_BENCHMARK(DigoleValueUpdate, digoleValue);
DISPLAY_BENCHMARK(OledClear, oledClear);
DISPLAY_BENCHMARK(TickRfLevelAndMer, tickWrites);

} // namespace

BENCHMARK_MAIN();
