/*
 * Applies one scenario key to a FrontEndSetup. The full 64-bit value is checked before it is
 * narrowed to int, so a huge number cannot wrap into range, and a refused value leaves its field
 * unchanged. Keys are not checked against each other, so their order does not matter.
 */
#include "front_end_setup.h"

namespace ondrel::sim {

namespace {
bool isDemodAddress(int64_t a) { return a == 0xD0 || a == 0xD2 || a == 0xD4 || a == 0xD6; }
// Lets -1 through besides 0 to 255, because it means that nothing is overridden; -2 and 256 are
// refused.
bool isByteOrDefault(int64_t v) { return v >= -1 && v <= 0xFF; }
} // namespace

bool SetFrontEndKey(FrontEndSetup& setup, const std::string& name, int64_t value, std::string& error)
{
    if (name == "nim_kind") {
        if (value < 0 || value > 7)
            error = "must be 0 to 7";
        else
            setup.nimKind = static_cast<int>(value);
    } else if (name == "demod_identity") {
        if (!isByteOrDefault(value))
            error = "must be a byte or -1";
        else
            setup.demodIdentity = static_cast<int>(value);
    } else if (name == "second_demod_address") {
        if (value != -1 && !isDemodAddress(value))
            error = "must be 0xD0, 0xD2, 0xD4, 0xD6 or -1";
        else
            setup.secondDemodAddress = static_cast<int>(value);
    } else if (name == "second_demod_identity") {
        if (!isByteOrDefault(value))
            error = "must be a byte or -1";
        else
            setup.secondDemodIdentity = static_cast<int>(value);
    } else if (name == "write_test_readback") {
        if (!isByteOrDefault(value))
            error = "must be a byte or -1";
        else
            setup.writeTestReadback = static_cast<int>(value);
    } else {
        return false;
    }
    // Also reached with a refused value, so true alone does not mean that the value was stored.
    return true;
}

} // namespace ondrel::sim
