#include "demod_status.h"

#include "hardware/demod_conversions.h"
#include "hardware/demod_registers.h"

namespace ondrel::hw {

using namespace demodreg;

namespace {

bool ReadInto(Demod& d, uint16_t path1Reg, uint8_t& out)
{
    uint8_t v = 0;
    if (!d.ReadPath(path1Reg, v))
        return false;
    out = v;
    return true;
}

bool WriteSearchMode(Demod& d, uint16_t reg, uint8_t mode)
{
    return d.Write(reg, 0x1F) && d.Write(reg, mode & 0x1F);
}

} // namespace

bool ReadDemodStatus(Demod& d, DemodStatus& status)
{
    if (!ReadInto(d, DMDSTATE, status.dmdState) || !ReadInto(d, DSTATUS, status.dStatus) ||
        !ReadInto(d, VSTATUSVIT, status.vStatusVit))
        return false;
    // The packet delineator's status is read three times in a row; the last value counts.
    for (int i = 0; i < 3; ++i)
        if (!ReadInto(d, PDELSTATUS1, status.pdelStatus1))
            return false;
    return ReadInto(d, TSSTATUS, status.tsStatus);
}

bool ReadDvbSCodeRate(Demod& d, uint8_t& codeRate)
{
    uint8_t v = 0;
    if (!d.ReadPath(VITCURPUN, v))
        return false;
    codeRate = DvbSCodeRate(v);
    return true;
}

bool ReadModcod(Demod& d, uint8_t& modcod, uint8_t& frame, std::string& name)
{
    uint8_t v = 0;
    if (!d.ReadPath(PDELSTATUS2, v))
        return false;
    const Modcod m = DecodeModcod(v);
    modcod = m.modcod;
    frame = m.frame;
    name = m.name;
    return true;
}

bool ReadDemodSearchMode(Demod& d, uint8_t& mode)
{
    uint8_t v = 0;
    if (!d.ReadPath(DMDISTATE, v))
        return false;
    mode = v & 0x1F;
    return true;
}

bool WriteDemodSearchMode(Demod& d, uint8_t mode) { return WriteSearchMode(d, d.PathRegister(DMDISTATE), mode); }
bool WriteDemodSearchModePath1(Demod& d, uint8_t mode) { return WriteSearchMode(d, DMDISTATE, mode); }
bool WriteDemodSearchModePath2(Demod& d, uint8_t mode)
{
    return WriteSearchMode(d, DMDISTATE - Stv0910Path2Offset, mode);
}

bool ReadViterbiErrorRate(Demod& d, uint8_t& percent)
{
    uint8_t v = 0;
    if (!d.ReadPath(VERROR, v))
        return false;
    percent = ViterbiErrorPercent(v);
    return true;
}

bool WriteErrorCounterControl(Demod& d, uint8_t control1, uint8_t control2)
{
    if (!d.WritePath(ERRCTRL1, control1) || !d.WritePath(ERRCTRL2, control2))
        return false;
    for (uint16_t i = 0; i < 5; ++i)
        if (!d.WritePath(static_cast<uint16_t>(FBERCPT4 + i), 0))
            return false;
    return true;
}

bool ReadErrorCounters(Demod& d, uint32_t& counter1, uint32_t& counter2)
{
    uint8_t high = 0, middle = 0, low = 0;
    if (!d.ReadPath(ERRCNT12, high) || !d.ReadPath(ERRCNT11, middle) || !d.ReadPath(ERRCNT10, low))
        return false;
    counter1 = ErrorCounter(high, middle, low);
    if (!d.ReadPath(ERRCNT22, high) || !d.ReadPath(ERRCNT20, low) || !d.ReadPath(ERRCNT21, middle))
        return false;
    counter2 = ErrorCounter(high, middle, low);
    return true;
}

bool WriteModcodList(Demod& d, const std::array<uint8_t, 16>& list)
{
    for (uint16_t i = 0; i < list.size(); ++i)
        if (!d.WritePath(static_cast<uint16_t>(MODCODLST0 + i), list[i]))
            return false;
    return true;
}

bool ReadModcodList(Demod& d, std::array<uint8_t, 16>& list)
{
    for (uint16_t i = 0; i < list.size(); ++i)
        if (!ReadInto(d, static_cast<uint16_t>(MODCODLST0 + i), list[i]))
            return false;
    return true;
}

bool WritePunctureRates(Demod& d, uint8_t rates) { return d.WritePath(PRVIT, rates); }
bool ReadPunctureRates(Demod& d, uint8_t& rates) { return ReadInto(d, PRVIT, rates); }

} // namespace ondrel::hw
