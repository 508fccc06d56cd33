#include "jpeg_file.h"

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace ondrel::ondrelcheck {
namespace {

struct ErrorExit {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
};

// The library's fatal errors come here: the message is kept and the decoding abandoned.
void OnError(j_common_ptr info)
{
    auto* error = reinterpret_cast<ErrorExit*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings (a truncated file, a corrupt marker) make the picture untrustworthy: treated as errors.
void OnWarning(j_common_ptr info, int level)
{
    if (level < 0)
        OnError(info);
}

// Everything the decoding touches lives outside the function that may jump, so that nothing with a
// destructor is skipped by the jump.
struct Decoding {
    jpeg_decompress_struct info{};
    ErrorExit error;
    std::vector<unsigned char> bytes;
    QImage picture;
};

bool Decode(Decoding& d)
{
    d.info.err = jpeg_std_error(&d.error.manager);
    d.error.manager.error_exit = OnError;
    d.error.manager.emit_message = OnWarning;
    if (setjmp(d.error.jump)) {
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, d.bytes.data(), static_cast<unsigned long>(d.bytes.size()));
    jpeg_read_header(&d.info, TRUE);
    d.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d.info);
    d.picture = QImage(static_cast<int>(d.info.output_width), static_cast<int>(d.info.output_height),
                       QImage::Format_RGB888);
    if (d.picture.isNull()) {
        std::snprintf(d.error.message, sizeof d.error.message, "picture too large");
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = d.picture.scanLine(static_cast<int>(d.info.output_scanline));
        jpeg_read_scanlines(&d.info, &row, 1);
    }
    jpeg_finish_decompress(&d.info);
    jpeg_destroy_decompress(&d.info);
    return true;
}

} // namespace

bool LoadJpegFile(const std::filesystem::path& path, QImage& picture, std::string& reason)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reason = "cannot open " + path.filename().string();
        return false;
    }
    auto decoding = std::make_unique<Decoding>();
    decoding->bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (decoding->bytes.empty()) {
        reason = "empty file";
        return false;
    }
    if (!Decode(*decoding)) {
        reason = decoding->error.message;
        return false;
    }
    picture = std::move(decoding->picture);
    return true;
}

} // namespace ondrel::ondrelcheck
