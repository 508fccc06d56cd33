#pragma once
// The arithmetic between the tuner controls of the receiver window and the tuner and LNA drivers:
// which tuner a module kind carries, gain and bandwidth steps of the track bars in the tuner's units,
// and the STV6120's input and LNA switch registers. Pure functions.
#include <cstdint>
#include <optional>

namespace ondrel::frontend {

enum class TunerType : uint8_t { None, Stv6110, Stv6111, Stb6100, Stv6120 };

// Kinds 1 and 4: STV6110; 2 and 7: STV6111; 3: STB6100; 5 and 6: STV6120; any other: none.
TunerType TunerOfKind(uint8_t nimKind);

// The baseband-gain track bar of a tuner at start-up: 2..14 at 7 for the STB6100, 0..8 at 0 otherwise.
struct BarSetting {
    int min = 0;
    int max = 0;
    int position = 0;
    friend bool operator==(const BarSetting&, const BarSetting&) = default;
};
BarSetting GainBarSetting(TunerType tuner);

// The baseband gain (dB) a bar step asks of the tuner: 2p (STV6110, STV6120), 2p - 14 (STB6100). The
// STV6111 has no baseband gain control: nullopt.
std::optional<int> GainDbOfBar(TunerType tuner, int position);
// The bar step showing a gain read back (dB): g div 2 (STV6110, STV6120), g div 2 + 7 (STB6100),
// the division truncating toward zero. nullopt for the STV6111.
std::optional<int> GainBarOfDb(TunerType tuner, int db);

// The low-pass bandwidth (MHz) a bar step asks of the tuner: 2p + 12 on the STV6111, 2p + 10 on the
// others.
int BandwidthMhzOfBar(TunerType tuner, int position);
// The bar step showing a bandwidth (MHz): ((b >> 1) and 0x7F) - 6 on the STV6111, - 5 on the others.
// Below the bar's range for small values; the bar clamps.
int BandwidthBarOfMhz(TunerType tuner, uint8_t mhz);

// The STV6120's path and LNA switches, bits 0 to 5 of its register 10.
struct Stv6120Switches {
    bool Path1 = false;
    bool Path2 = false;
    bool LNAA = false;
    bool LNAB = false;
    bool LNAC = false;
    bool LNAD = false;
    friend bool operator==(const Stv6120Switches&, const Stv6120Switches&) = default;
};
// Register 10 with the switches in bits 0 to 5 and bits 7-6 as read.
uint8_t Stv6120Reg10(uint8_t read, const Stv6120Switches& switches);
Stv6120Switches Stv6120SwitchesOf(uint8_t reg10);

// Register 9: the RF input of tuner 1 in bits 1-0 and of tuner 2 in bits 3-2, each the radio item + 1
// (item -1, no selection, gives 0), bits 7-4 as read.
uint8_t Stv6120Reg9(uint8_t read, int path1Item, int path2Item);
// The radio item of an input field: field - 1, so -1 to 2; a radio group of two items shows the
// values outside 0..1 as no selection.
int RfInputItemOfField(uint8_t field);

// The item of the LNB supply radio for a remembered voltage: 0, 13 or 18 V give 0, 1, 2; any other
// value has no item.
std::optional<int> LnbVoltageItem(uint8_t volts);

} // namespace ondrel::frontend
