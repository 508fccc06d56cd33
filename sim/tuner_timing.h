#pragma once
// How long the simulated tuners take over their calibrations, and the amplifier over its gain report
// (board time).
#include <cstdint>

namespace ondrel::sim {

inline constexpr int64_t VcoCalibrationMicros = 2000;
inline constexpr int64_t LowPassCalibrationMicros = 3000;
inline constexpr int64_t LnaGainReportMicros = 1000;

} // namespace ondrel::sim
