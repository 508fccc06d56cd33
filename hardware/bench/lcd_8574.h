#pragma once
// A character LCD (HD44780 controller, 4-bit interface) behind a PCF8574-type port expander, as the test
// bench drives it: every change of the expander's lines is one single-byte I2C write. Expander lines: 7
// to 4 the controller's data nibble, 3 the backlight, 2 enable (E), 0 register select (RS). The
// controller takes a nibble when E falls. Every routine stops at the first write that is not
// acknowledged and says whether all were. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ondrel::hw {

class Lcd8574 {
public:
    // The PCF8574A's and the PCF8574's write addresses with all three address pins high.
    static constexpr uint8_t Pcf8574aAddress = 0x7E;
    static constexpr uint8_t Pcf8574Address = 0x4E;

    // `write` sends one byte to a device (the channel the expander is on); `showMessage` puts up a
    // message box.
    using ByteWriter = std::function<bool(uint8_t device, uint8_t byte)>;
    Lcd8574(ByteWriter write, uint8_t address, std::function<void(const std::string&)> showMessage)
        : write_(std::move(write)), address_(address), showMessage_(std::move(showMessage))
    {
    }

    // The expander's lines := `byte`, then 100 us.
    bool ExpanderWrite(uint8_t byte);
    // E raised with the backlight on the nibble's lines for 5 ms, then lowered.
    bool EnablePulse(uint8_t nibble);
    // The nibble's lines with the backlight, then the enable pulse.
    bool WriteNibble(uint8_t nibble);
    // A byte as two nibbles, the high one first; `rs` 0 for an instruction, 1 for data.
    bool WriteByte(uint8_t value, uint8_t rs);
    bool Command(uint8_t code) { return WriteByte(code, 0); }
    // Into the 4-bit interface, entry mode, display on, two lines, clear; then 5 ms.
    bool Init();
    // "ON" or "OFF"; any other text shows "Unknown State!" and fails.
    bool Backlight(std::string_view state);
    // Text (UTF-8, shown in ISO 8859-1) from the start of line 1 to 4.
    bool WriteLine(int line, std::string_view utf8);
    // Clear, then home.
    bool ClearHome();

private:
    ByteWriter write_;
    uint8_t address_;
    std::function<void(const std::string&)> showMessage_;
};

} // namespace ondrel::hw
