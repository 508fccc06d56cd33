#pragma once
// The driver library over libftdi and libusb, for a real board.
#include "library.h"

#include <memory>

namespace ondrel::d2xx {

// How the stream channel (channel B of a dual-channel chip) reads: several asynchronous transfers kept
// in flight (AsyncReceiveQueue), or one synchronous USB read at a time when the program asks, as
// channel A always does (ReceiveQueue). The second is kept to be measured beside the first.
enum class StreamReads { asynchronous, synchronous };

std::unique_ptr<Library> createFtdiLibrary(StreamReads streamReads = StreamReads::asynchronous);

} // namespace ondrel::d2xx
