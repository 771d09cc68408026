#pragma once
#include <cstdint>
#include <filesystem>

#include "image/rgba_image.h"

namespace nimbrel {

// Reads an image file in the format its extension names (any letter case), never by content.
// The size is taken from the header first: an image with a side above `max_side` is answered
// as OversizeImage without being decoded, so a small file cannot claim a huge canvas.
Result<ImageLoad> load_image(const std::filesystem::path& path, uint32_t max_side);

// Only the size from the header, in the format the extension names.
Result<ImageSize> read_image_size(const std::filesystem::path& path);

}  // namespace nimbrel
