/*
 * Translates raw readings into what the bench displays, without touching hardware or shared state.
 * NimTest first turns an address and identity into a module kind, then that kind and the board
 * class into the texts and the hardware item. FrontEndInits uses the remaining two functions to
 * turn the STV0910 sequence's time into a gauge value and its colour.
 */
#include "nim_tables.h"

#include <algorithm>

namespace ondrel::rendaxtest {

namespace {

struct IdentityEntry {
    uint8_t address;
    uint8_t identity;
    DemodIdentity names;
};

// Address and identity are matched together because the identity alone is ambiguous: 0x51 is an
// STV0913 at 0xD0 but an STV0910A at 0xD2 or 0xD6. Kind 6 has no row, since detectLNA derives it
// from 5.
constexpr IdentityEntry identities[] = {
    {0xD0, 0x20, {"Demodulator is a STV0903", "NIM is a Samsung/Sharp or LG", 1}},
    {0xD0, 0x51, {"Demodulator is a STV0913", "NIM is a Serit SP2246 or similar", 2}},
    {0xD4, 0x20, {"Demodulator is a STV0903", "NIM is an EARDATEK", 3}},
    {0xD2, 0x51, {"Demodulator is a STV0910A", "NIM is a SERIT_FTS4335/FTS4334L", 5}},
    {0xD6, 0x51, {"Demodulator is a STV0910A", "NIM is a SERIT_FTS4339", 7}},
};

constexpr char fts4334[] = "Serit FTS-4334";

} // namespace

// The returned copy holds pointers to string literals, so it stays valid for the whole run.
std::optional<DemodIdentity> IdentifyDemodulator(uint8_t address, uint8_t identity)
{
    for (const IdentityEntry& e : identities)
        if (e.address == address && e.identity == identity)
            return e.names;
    return std::nullopt;
}

BoardLine BoardLineOf(uint8_t nimKind, const BoardClass& board, std::string_view descriptionA)
{
    switch (nimKind) {
    case 0:
        return {"No NIM detected", "NO NIM", "No NIM detected", std::nullopt};
    case 1:
        return {"Sharp or Samsung NIM detected", "SHARP/Samsung", "  Rendax with NIM Sharp or Samsung detected  ", 0};
    case 2:
        return {"Serit NIM detected", "SERIT SP2246", "  Rendax with NIM Serit SP2246 detected  ", 2};
    case 3:
        return {"Eardatek NIM detected", "EARDATEK", "     Rendax with NIM  Eardatek detected  ", 1};
    case 5:
        // This must come first: the last return of this case would otherwise give a board of no
        // known class an ordinary line.
        if (!board.BoardV2 && !board.BoardPlain && !board.BoardPro2 && !board.BoardExpress && !board.BoardV2Plus)
            return {"", std::nullopt, "", std::nullopt, true};
        // The order of these tests decides when several would match: Pro2 wins over the device
        // description, which wins over V2Plus.
        if (board.BoardPro2)
            return {"", fts4334, "  Rendax-Pro with NIM Serit FTS-4334 detected  ", 6};
        if (descriptionA == "Rendax-Express A" || descriptionA == "Rendax-Express B")
            return {"", fts4334, "  Rendax-Express with NIM Serit FTS-4334 detected  ", 5};
        if (board.BoardV2Plus)
            return {"", fts4334, "  RendaxV2+ with NIM Serit FTS-4334 detected  ", 4};
        // Reached by V2 and plain boards, and by an Express board whose description is neither of
        // the two above. The name label is left unchanged.
        return {"", std::nullopt, "  Rendax with NIM Serit FTS-433x detected  ", 3};
    case 7:
        if (board.BoardPro2)
            return {"Serit FTS4339 NIM detected", "FTS-4339", "  Rendax-Pro with NIM Serit FTS-4339 detected  ", 6};
        return {"Serit FTS4339 NIM detected", "FTS-4339", "  Rendax with NIM Serit FTS-4339 detected  ", 3};
    default:
        return {};
    }
}

// Every full 10 ms beyond 450 costs one point: 1049 ms gives 250 - 59 = 191. Times below 450 would
// exceed 250 and are clamped, as 430 ms gives 252; 3000 ms gives -5 and becomes 0.
I2cSpeed I2cSpeedOf(int64_t sequenceMs)
{
    // C++ division truncates toward zero, as the gauge's formula asks.
    const int64_t v = std::clamp<int64_t>(250 - (sequenceMs - 450) / 10, 0, 250);
    // The first match wins, so the limits have to fall: 750 ms gives 220 and lime, 760 ms gives
    // 219 and money green.
    const GaugeColour colour = v >= 220   ? GaugeColour::Lime
                               : v >= 180 ? GaugeColour::MoneyGreen
                               : v >= 140 ? GaugeColour::MedGray
                                          : GaugeColour::Red;
    return {static_cast<int>(v), colour};
}

uint32_t GaugeRgb(GaugeColour colour)
{
    switch (colour) {
    case GaugeColour::Lime:
        return 0x00FF00;
    case GaugeColour::MoneyGreen:
        return 0xC0DCC0;
    case GaugeColour::MedGray:
        return 0xA0A0A4;
    case GaugeColour::Red:
        // Red leaves the switch for the final return, which also gives any value outside the enum
        // a defined colour.
        break;
    }
    return 0xFF0000;
}

} // namespace ondrel::rendaxtest
