#pragma once
// The driver library over libftdi and libusb, for a real board.
#include "library.h"

#include <memory>

namespace ondrel::d2xx {

// How the stream channel (channel B of a dual-channel chip) reads: asynchronous transfers kept in flight
// whose completions a thread of the bridge handles (AsyncReceiveQueue), the same handled only by the
// calling thread inside its calls, or one synchronous USB read at a time when the program asks, as
// channel A always does (ReceiveQueue). The last two are kept to be measured beside the first.
enum class StreamReads { asynchronous, asynchronousOnCaller, synchronous };

std::unique_ptr<Library> createFtdiLibrary(StreamReads streamReads = StreamReads::asynchronous);

} // namespace ondrel::d2xx
