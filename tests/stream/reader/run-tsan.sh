#!/usr/bin/env bash
# Builds the stream reader's thread suite with the thread sanitizer and runs it: pause, resume and end
# from the main thread while the reader works or waits for a call onto the main thread, the mailbox, and
# the outputs shared between the two threads.
# Usage: tests/stream/reader/run-tsan.sh [build folder, default build-tsan]
set -euo pipefail
cd "$(dirname "$0")/../../.."
build=${1:-build-tsan}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDREL_SANITIZE=thread \
  -DONDREL_BENCH=OFF >/dev/null
cmake --build "$build" --target stream_reader_thread_test -j "$(nproc)"

export ONDREL_TEST_DATA="$PWD/tests/data"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
"$build/tests/stream_reader_thread_test"
