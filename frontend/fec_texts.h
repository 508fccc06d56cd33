#pragma once
// The decoder box's texts of the code rate in force and the C/N it needs, shared by the DVB mode, the
// lock tracking and the decoder set-up. CnNeeded is the number the need text shows before its "dB";
// when that text reads as no number, CnNeeded keeps its value, CnNeededKnown is cleared (the margin is
// not shown) and "error CNneeded" is logged. Main thread only.
#include "frontend/search_controls.h"

#include "receiver/receiver_state.h"

#include <functional>
#include <string>
#include <string_view>

namespace ondrel::frontend {

// FecTxt while no code rate is known.
inline constexpr const char* FecUnknownText = "   ??????   ";

// With a DVB-S rate ("1/2" ... "7/8") CNneededTxt := its C/N setting (other texts leave CNneededTxt);
// then CnNeeded from CNneededTxt, and CNmustbeTxt and CNneededTxt shown, or the error logged.
void ShowCnNeededOfRate(SearchControls& c, receiver::ReceiverState& state, std::string_view rate,
                        const std::function<void(const std::string&)>& memo);

// No code rate found: FecTxt unknown, the margin and the bad-C/N icon hidden; in DVB-S with a rate chosen
// on FecSQPSKrg that rate and its need, else the need hidden; the error text hidden and its gauge at 100.
void ShowFecUnknown(SearchControls& c, receiver::ReceiverState& state,
                    const std::function<void(const std::string&)>& memo);

} // namespace ondrel::frontend
