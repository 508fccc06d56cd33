/*
 * Compresses pixels to JPEG in memory and back through libjpeg, turning its fatal errors into
 * failed results. Encode and Decode check their arguments, then call EncodeFrame or DecodeFile,
 * which own the library object and do the work within reach of a setjmp. On a fatal error the
 * library calls ErrorExit, which jumps back there, and the message travels through a plain char
 * array into the result. Each call builds its own error manager, so calls share no state here.
 */
#include "jpeg/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace ondrel::jpeg {

namespace {

// The library reports a fatal error by calling error_exit, which must not return: it jumps back to the
// call that set `back` up, with the message kept. Warnings are counted, not printed.
struct ErrorManager {
    // Must stay the first member: the library only knows the address of `base`, and ErrorExit
    // casts it back to the whole manager.
    jpeg_error_mgr base;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->back, 1);
}

void QuietMessage(j_common_ptr) {}

void SetUp(ErrorManager& manager)
{
    jpeg_std_error(&manager.base);
    // jpeg_std_error fills in the standard handlers, so the two replacements have to come after
    // it.
    manager.base.error_exit = ErrorExit;
    manager.base.output_message = QuietMessage;
    manager.message[0] = '\0';
}

// The frames below hold only plain data, so the jump back from the library skips no destructor. The
// output vector lives in the caller's frame.
bool EncodeFrame(const uint8_t* pixels, int width, int height, size_t stride, PixelLayout layout, int quality,
                 std::vector<uint8_t>& out, char* message)
{
    ErrorManager manager;
    SetUp(manager);
    jpeg_compress_struct info;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    info.err = &manager.base;
    // Set before the library object is created, since creation can already fail and jump. setjmp
    // returns 0 the first time and 1 after ErrorExit.
    if (setjmp(manager.back)) {
        std::strncpy(message, manager.message, JMSG_LENGTH_MAX);
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = layout == PixelLayout::Bgrx ? 4 : 3;
    info.in_color_space = layout == PixelLayout::Bgrx ? JCS_EXT_BGRX : JCS_RGB;
    // The defaults depend on the input colour space set above, and would overwrite a quality set
    // earlier.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The library advances next_scanline itself, which ends the loop; rows are found by
        // `stride`, so padding after a row is skipped.
        JSAMPROW row = const_cast<JSAMPROW>(pixels + stride * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // jpeg_finish_compress makes `buffer` and `size` final, so the copy must follow it and precede
    // the free.
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return true;
}

bool DecodeFile(const uint8_t* data, size_t size, int maxSide, DecodedPicture& out, char* message)
{
    ErrorManager manager;
    SetUp(manager);
    jpeg_decompress_struct info;
    info.err = &manager.base;
    if (setjmp(manager.back)) {
        std::strncpy(message, manager.message, JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > static_cast<JDIMENSION>(maxSide) ||
        info.image_height > static_cast<JDIMENSION>(maxSide)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "picture of %u x %u is larger than %d x %d", info.image_width,
                      info.image_height, maxSide, maxSide);
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Has to follow jpeg_read_header, which sets its own default, and precede
    // jpeg_start_decompress, which acts on it.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    // With the default limit the pixels take at most 8192 x 8192 x 3 = 201,326,592 bytes.
    const size_t rowBytes = static_cast<size_t>(info.output_width) * 3;
    out.rgb.resize(rowBytes * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.rgb.data() + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    // Taken after jpeg_finish_decompress so that warnings from the end of the file are included.
    const long warnings = manager.base.num_warnings;
    jpeg_destroy_decompress(&info);
    if (warnings > 0) {
        // Truncated or damaged data: the library filled the rest in, which is not the picture.
        std::snprintf(message, JMSG_LENGTH_MAX, "damaged JPEG data");
        return false;
    }
    return true;
}

} // namespace

EncodeResult Encode(const uint8_t* pixels, int width, int height, size_t stride, PixelLayout layout, int quality)
{
    EncodeResult result;
    if (!pixels || width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) {
        result.error = "no picture to encode";
        return result;
    }
    const size_t rowBytes = static_cast<size_t>(width) * (layout == PixelLayout::Bgrx ? 4 : 3);
    // A 1920-pixel Bgrx row needs 7680 bytes; a larger stride is accepted and means padding.
    if (stride < rowBytes) {
        result.error = "picture rows shorter than its width";
        return result;
    }
    const int q = quality < 1 ? 1 : quality > 100 ? 100 : quality;
    char message[JMSG_LENGTH_MAX] = {};
    result.ok = EncodeFrame(pixels, width, height, stride, layout, q, result.bytes, message);
    if (!result.ok) {
        result.bytes.clear();
        result.error = message;
    }
    return result;
}

DecodedPicture Decode(const uint8_t* data, size_t size, int maxSide)
{
    DecodedPicture result;
    if (!data || size == 0) {
        result.error = "empty file";
        return result;
    }
    char message[JMSG_LENGTH_MAX] = {};
    result.ok = DecodeFile(data, size, maxSide, result, message);
    if (!result.ok) {
        result.width = result.height = 0;
        // DecodeFile may have filled in the size and pixels before failing, as with damaged data;
        // clear alone would keep the memory allocated.
        result.rgb.clear();
        result.rgb.shrink_to_fit();
        result.error = message;
    }
    return result;
}

} // namespace ondrel::jpeg
