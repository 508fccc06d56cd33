#!/usr/bin/env bash
# Builds the constellation's thread suite with the thread sanitizer and runs it: the report thread's reads of
# the constellation samples while the main thread samples into them.
# Usage: tests/frontend/run-tsan.sh [build folder, default build-tsan]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-tsan}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDREL_SANITIZE=thread \
  -DONDREL_BENCH=OFF >/dev/null
cmake --build "$build" --target frontend_constellation_thread_test -j "$(nproc)"

export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
"$build/tests/frontend_constellation_thread_test"
