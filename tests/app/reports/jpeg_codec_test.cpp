// JPEG encoding and decoding: a picture comes back at its size and close to its colours; damaged, truncated,
// empty and oversized files give a failure with a reason and never end the process.
#include "jpeg/jpeg_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

// A picture of four coloured quarters, 4 bytes a pixel (blue, green, red, unused).
std::vector<uint8_t> Quarters(int width, int height, size_t stride)
{
    // The stride may be larger than 4 * width; the bytes past the last pixel of a row stay 0,
    // unlike any quarter's colour.
    std::vector<uint8_t> pixels(stride * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = pixels.data() + stride * static_cast<size_t>(y) + 4 * static_cast<size_t>(x);
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            p[0] = bottom ? 200 : 20;  // blue
            p[1] = right ? 180 : 30;   // green
            p[2] = !right ? 220 : 40;  // red
            p[3] = 0xFF;
        }
    return pixels;
}

TEST(JpegCodec, RoundTripKeepsSizeAndColours)
{
    const int width = 240;
    const int height = 192;
    const size_t stride = width * 4 + 16; // rows with padding
    const std::vector<uint8_t> pixels = Quarters(width, height, stride);
    // 0 and 500 lie outside the usual quality scale and must still encode. 0 is checked for size
    // only, because the colour check below starts at 80; 500 has to meet the same tolerance as 80
    // and 100.
    for (const int quality : {80, 100, 0, 500}) {
        const jpeg::EncodeResult encoded = jpeg::Encode(pixels.data(), width, height, stride, jpeg::PixelLayout::Bgrx, quality);
        ASSERT_TRUE(encoded.ok) << encoded.error;
        ASSERT_GT(encoded.bytes.size(), 4u);
        // FF D8 is the marker that opens a JPEG file.
        EXPECT_EQ(encoded.bytes[0], 0xFF);
        EXPECT_EQ(encoded.bytes[1], 0xD8);
        const jpeg::DecodedPicture decoded = jpeg::Decode(encoded.bytes.data(), encoded.bytes.size());
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_EQ(decoded.width, width);
        EXPECT_EQ(decoded.height, height);
        if (quality < 80)
            continue;
        // The centre of each quarter, in red-green-blue.
        for (const auto& [x, y] : {std::pair{60, 48}, std::pair{180, 48}, std::pair{60, 144}, std::pair{180, 144}}) {
            // The input is blue first with padded rows, the decoded picture red first with rows of
            // exactly width * 3 bytes, so out[0] is compared with in[2]. The centres lie far from
            // the colour edges at x = 120 and y = 96, where lossy coding blurs.
            const uint8_t* in = pixels.data() + stride * y + 4 * x;
            const uint8_t* out = decoded.rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
            EXPECT_NEAR(out[0], in[2], 6) << x << "," << y;
            EXPECT_NEAR(out[1], in[1], 6) << x << "," << y;
            EXPECT_NEAR(out[2], in[0], 6) << x << "," << y;
        }
    }
}

TEST(JpegCodec, BadInputsFailWithAReason)
{
    const std::vector<uint8_t> pixels = Quarters(64, 64, 256);
    const jpeg::EncodeResult good = jpeg::Encode(pixels.data(), 64, 64, 256, jpeg::PixelLayout::Bgrx, 80);
    ASSERT_TRUE(good.ok);

    // Half a file must count as a failure with no pixels, not as a partly filled picture.
    std::vector<uint8_t> truncated(good.bytes.begin(), good.bytes.begin() + good.bytes.size() / 2);
    std::vector<uint8_t> garbage(2000);
    // A fixed pattern, the same on each run: it begins 7, 138, so the opening marker is missing.
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>(i * 131 + 7);
    std::vector<uint8_t> damaged = good.bytes;
    // The first 20 bytes and the closing two stay as they were, so the file still opens and ends
    // like a JPEG and the damage lies between.
    for (size_t i = 20; i < damaged.size() - 2; i += 7)
        damaged[i] ^= 0x5A;
    const std::vector<uint8_t> headerOnly(good.bytes.begin(), good.bytes.begin() + 2);
    for (const std::vector<uint8_t>* file : std::vector<const std::vector<uint8_t>*>{&truncated, &garbage, &damaged, &headerOnly}) {
        const jpeg::DecodedPicture decoded = jpeg::Decode(file->data(), file->size());
        EXPECT_FALSE(decoded.ok);
        EXPECT_FALSE(decoded.error.empty());
        EXPECT_TRUE(decoded.rgb.empty());
    }
    EXPECT_FALSE(jpeg::Decode(nullptr, 0).ok);

    // Larger than the caller's limit: refused from the header.
    const jpeg::DecodedPicture large = jpeg::Decode(good.bytes.data(), good.bytes.size(), 32);
    // The third argument is the limit: 32 against a 64 x 64 picture. The reason has to name the
    // size found.
    EXPECT_FALSE(large.ok);
    EXPECT_NE(large.error.find("64 x 64"), std::string::npos) << large.error;

    EXPECT_FALSE(jpeg::Encode(pixels.data(), 0, 64, 256, jpeg::PixelLayout::Bgrx, 80).ok);
    EXPECT_FALSE(jpeg::Encode(nullptr, 64, 64, 256, jpeg::PixelLayout::Bgrx, 80).ok);
    // A Bgrx row of 64 pixels needs 256 bytes, so 100 is refused; an Rgb row needs 192, so the
    // exact fit below is accepted.
    EXPECT_FALSE(jpeg::Encode(pixels.data(), 64, 64, 100, jpeg::PixelLayout::Bgrx, 80).ok) << "rows too short";
    EXPECT_TRUE(jpeg::Encode(pixels.data(), 64, 64, 192, jpeg::PixelLayout::Rgb, 80).ok);
}

} // namespace
} // namespace ondrel::testing
