/*
 * Reads and writes the demodulator's status, error-counter, MODCOD-list and puncture registers,
 * leaving the decoding of raw bytes to the helpers of demod_conversions. Registers are named by
 * their path 1 addresses, which Demod's path calls move to the path in use; the search-mode
 * writers settle the address themselves. Single reads hand out a value after success, while runs
 * report how many accesses went through, and the routines decide from that count what to give out.
 */
#include "demod_status.h"

#include "hardware/demod_conversions.h"
#include "hardware/demod_registers.h"

#include <array>

namespace ondrel::hw {

using namespace demodreg;

namespace {

// The byte goes through a local, so out keeps its old value on failure whatever ReadPath leaves in
// its argument.
bool ReadInto(Demod& d, uint16_t path1Reg, uint8_t& out)
{
    uint8_t v = 0;
    if (!d.ReadPath(path1Reg, v))
        return false;
    out = v;
    return true;
}

// Takes a final register address, since no path is applied here. The mode follows the stop value
// only when that write succeeded, and a mode of 0x25 goes out as 0x05.
bool WriteSearchMode(Demod& d, uint16_t reg, uint8_t mode)
{
    return d.Write(reg, 0x1F) && d.Write(reg, mode & 0x1F);
}

} // namespace

bool ReadDemodStatus(Demod& d, DemodStatus& status)
{
    // One run: the packet delineator's status is read three times in a row, the last value counts. Each
    // field is given only when its read succeeded.
    static constexpr std::array<uint16_t, 7> regs = {DMDSTATE,    DSTATUS,     VSTATUSVIT, PDELSTATUS1,
                                                     PDELSTATUS1, PDELSTATUS1, TSSTATUS};
    std::array<uint8_t, regs.size()> v{};
    const size_t read = d.ReadPathRun(regs, v.data());
    // Runs parallel to regs, so index k of one belongs to index k of the other. After five
    // successful reads pdelStatus1 holds the second of its three readings and tsStatus is
    // untouched.
    uint8_t* const fields[regs.size()] = {&status.dmdState,    &status.dStatus,     &status.vStatusVit, &status.pdelStatus1,
                                          &status.pdelStatus1, &status.pdelStatus1, &status.tsStatus};
    for (size_t k = 0; k < read; ++k)
        *fields[k] = v[k];
    return read == regs.size();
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
    // 0xF416 less the offset gives 0xF216.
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
    // The control registers, then the frame counter FBERCPT4..0 cleared. Each of them clears a counter
    // when written, so the run writer sends each on its own, in this order.
    const std::array<RegisterWrite, 7> writes = {{{ERRCTRL1, control1},
                                                  {ERRCTRL2, control2},
                                                  {FBERCPT4, 0},
                                                  {static_cast<uint16_t>(FBERCPT4 + 1), 0},
                                                  {static_cast<uint16_t>(FBERCPT4 + 2), 0},
                                                  {static_cast<uint16_t>(FBERCPT4 + 3), 0},
                                                  {static_cast<uint16_t>(FBERCPT4 + 4), 0}}};
    // The count is short when a write failed; the registers written before it keep their new
    // values.
    return d.WritePathRun(writes) == writes.size();
}

bool ReadErrorCounters(Demod& d, uint32_t& counter1, uint32_t& counter2)
{
    // Counter 1 high to low, counter 2 high, low, middle: one run.
    static constexpr std::array<uint16_t, 6> regs = {ERRCNT12, ERRCNT11, ERRCNT10, ERRCNT22, ERRCNT20, ERRCNT21};
    std::array<uint8_t, regs.size()> v{};
    const size_t read = d.ReadPathRun(regs, v.data());
    if (read < 3)
        return false;
    // Given out even when the run broke off in counter 2, so a false result can come with a new
    // counter1.
    counter1 = ErrorCounter(v[0], v[1], v[2]);
    if (read < regs.size())
        return false;
    // The low byte was read before the middle one, hence v[5] ahead of v[4].
    counter2 = ErrorCounter(v[3], v[5], v[4]);
    return true;
}

// Stops at the first failed write and undoes nothing, so the entries before it are already changed
// in the chip.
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
