#pragma once
// What the playback graph draws into: the video panel of the main window, seen through a small
// interface so that the graph needs no widget library. Pictures are 32-bit words 0xffRRGGBB in host
// byte order, rows top to bottom (the layout of a QImage of Format_RGB32).
#include <cstdint>
#include <vector>

namespace ondrel::stream {

struct VideoSize {
    int width = 0;
    int height = 0;
};

struct VideoRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const VideoRect&) const = default;
};

// A decoded picture borrowed for the length of one call.
struct VideoFrameView {
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes from one row to the next
    const uint8_t* pixels = nullptr;
};

// A picture that owns its pixels (the snapshot).
struct VideoFrame {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> pixels;
};

class VideoPanel {
public:
    virtual ~VideoPanel() = default;

    // Size of the panel's client area. Called on the main thread.
    virtual VideoSize ClientSize() const = 0;

    // A new picture, to be stretched over source rectangle (0, 0, width, height) onto destination,
    // in the panel's client coordinates. Called on a streaming thread of the graph: hand the
    // picture to the main thread (copy it, the pixels are valid only during the call) and return;
    // never wait for the main thread here.
    virtual void PresentFrame(const VideoFrameView& frame, const VideoRect& destination) = 0;
};

} // namespace ondrel::stream
