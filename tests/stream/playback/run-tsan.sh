#!/usr/bin/env bash
# Builds the playback graph suite with the thread sanitizer and runs its release-during-feeding test:
# the stream reader's hand-overs against the main thread's rebuilds, PID changes and releases.
# Usage: tests/stream/playback/run-tsan.sh [build folder, default build-tsan]
set -euo pipefail
cd "$(dirname "$0")/../../.."
build=${1:-build-tsan}
# A relative build folder is taken from the source folder; an absolute one stays as it is.
case $build in
  /*) ;;
  *) build="$PWD/$build" ;;
esac

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDREL_SANITIZE=thread \
  -DONDREL_BENCH=OFF >/dev/null
cmake --build "$build" --target playback_graph_test -j "$(nproc)"

source tests/stream/playback/tsan-gstreamer.sh
tsan_gstreamer_environment "$build"
export TSAN_OPTIONS="suppressions=$PWD/tests/stream/playback/tsan.supp"
"$build/tests/playback_graph_test" --gtest_filter='PlaybackGraphTest.ReleaseDuringFeedingIsSafe'
