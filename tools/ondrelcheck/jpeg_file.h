#pragma once
// Reads a JPEG file into a picture through the program's JPEG codec. A file that is not a readable JPEG
// gives no picture and the decoder's reason, never a half-drawn one.
#include <QImage>

#include <filesystem>
#include <string>

namespace ondrel::ondrelcheck {

bool LoadJpegFile(const std::filesystem::path& path, QImage& picture, std::string& reason);

} // namespace ondrel::ondrelcheck
