#pragma once
#include <filesystem>
#include <span>
#include <string>

#include "image/rgba_image.h"

namespace nimbrel {

// How much of a PNG its size needs: the signature and the IHDR chunk with its CRC.
inline constexpr size_t kPngHeaderBytes = 33;

// The image size from a PNG's signature and IHDR chunk (its CRC checked): the one judge of
// whether bytes start a PNG, for imports and for the working folder alike.
Result<ImageSize> png_header_size(std::span<const uint8_t> head);

// Encodes 8-bit RGBA pixels as a PNG with the library's default settings.
Result<std::string> encode_png_rgba(const RgbaImage& image);

// Writes `image` as an 8-bit RGBA PNG at `path`, replacing any file of that name.
Result<void> write_png_rgba(const std::filesystem::path& path, const RgbaImage& image);

}  // namespace nimbrel
