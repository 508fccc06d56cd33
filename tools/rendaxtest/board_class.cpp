/*
 * Works out the board flags from three plain values: the description gives the family, the high
 * GPIO bits the PCB, and the user area size the large editions.
 */
#include "board_class.h"

namespace ondrel::rendaxtest {

BoardClassResult ClassifyBoard(const std::string& d, uint8_t high, uint32_t userAreaSize)
{
    BoardClassResult r;
    BoardClass& b = r.board;
    b.BoardUsbNim = d.starts_with("USB <-> NIM tuner");
    // The longer names are tested first, because "Rendax" is a prefix of both.
    if (d.starts_with("Rendax_Pro"))
        b.BoardPro = true;
    else if (d.starts_with("Rendax-Express"))
        b.BoardExpress = true;
    else if (d.starts_with("Rendax"))
        b.BoardPlain = true;

    // High GPIO bit 2 clear: the Pro PCB; otherwise bit 3 clear: the V2 PCB.
    if (!(high & 0x04))
        b.ProPcb = true;
    else if (!(high & 0x08))
        b.BoardV2 = true;

    const bool largeUserArea = userAreaSize >= Pro2UserAreaSize;
    // A Pro description with bit 2 set would fail the check below, since ProPcb is false; bit 3
    // clear and an area of 150 bytes or more take it past that check as V2+.
    if (b.BoardV2 && b.BoardPro && largeUserArea) {
        b.BoardV2Plus = true;
        b.BoardV2 = false;
        r.hardwareType = 4;
    } else if (b.ProPcb != b.BoardPro) {
        r.fatal = "Rendax-Pro: bad config, we Quit";
        return r;
    }
    // A Pro board on a Pro PCB with 149 bytes gets no accepted flag and ends as unknown hardware.
    b.BoardPro2 = b.BoardPro && b.ProPcb && largeUserArea;
    if (!b.BoardPro2 && !b.BoardUsbNim && !b.BoardPlain && !b.BoardV2 && !b.BoardExpress && !b.BoardV2Plus)
        r.fatal = "unknown hardware, we Quit";
    return r;
}

} // namespace ondrel::rendaxtest
