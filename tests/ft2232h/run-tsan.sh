#!/usr/bin/env bash
# Builds the emulated-chip reader stall suite with the thread sanitizer and runs it: channel B's event
# thread filling the receive ring while the stream reader, held up or not, takes from it, the graph's
# owner holding the hand-over lock, and the whole program held up.
# Usage: tests/ft2232h/run-tsan.sh [build folder, default build-tsan]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-tsan}
# A relative build folder is taken from the source folder; an absolute one stays as it is.
case $build in
  /*) ;;
  *) build="$PWD/$build" ;;
esac

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDREL_SANITIZE=thread \
  -DONDREL_BENCH=OFF >/dev/null
cmake --build "$build" --target ftdi_emulated_reader_stalls_test -j "$(nproc)"

# The suite's programme change runs the real playback graph: GStreamer as the playback suite has it
# under the sanitizer (tests/stream/playback/tsan-gstreamer.sh).
source tests/stream/playback/tsan-gstreamer.sh
tsan_gstreamer_environment "$build"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/stream/playback/tsan.supp"
"$build/tests/ftdi_emulated_reader_stalls_test"
