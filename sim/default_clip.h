#pragma once
// The simulated carrier's own programme, built into the program: sim/data/default_clip.ts (made by
// scripts/make-testdata), one H.264 + AAC programme of about 6 s that the board plays in a loop.
#include <cstdint>
#include <span>

namespace ondrel::sim {

std::span<const uint8_t> DefaultClip();

} // namespace ondrel::sim
