#pragma once
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "image/rgba_image.h"

namespace nimbrel {

// No accepted image comes near this size (512 × 512 pixels in the widest float format with
// metadata is a few MiB); anything larger is refused before it is read into memory.
inline constexpr uint64_t kMaxImageFileBytes = 256ull << 20;

// Reads an image file whole, or only its first `limit` bytes when `limit` is not 0. Only regular
// files are read: a pipe or device would block or never end.
Result<std::vector<uint8_t>> read_image_bytes(const std::filesystem::path& path, size_t limit = 0);

// Writes `bytes` to `path` through a temporary file and a rename, replacing any file of that name.
Result<void> write_file_bytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace nimbrel
