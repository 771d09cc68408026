#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "image/rgba_image.h"

namespace nimbrel {

// Encodes 8-bit RGBA pixels as a PNG with the library's default settings.
std::variant<std::string, ImageError> encode_png_rgba(const RgbaImage& image);

// Writes `image` as an 8-bit RGBA PNG at `path`, replacing any file of that name.
std::optional<ImageError> write_png_rgba(const std::filesystem::path& path, const RgbaImage& image);

}  // namespace nimbrel
