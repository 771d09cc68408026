#pragma once
// The one writer of sprite files: a sprite that replaces another reaches the working folder
// through a temporary file and a rename, so a failed write (a full disk) leaves the old sprite,
// never a damaged one; a new sprite is written where no file was, and a failed write leaves no
// file. A link planted at "{id}.png" is replaced, never followed.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "image/rgba_image.h"
#include "lib/result.h"

namespace nimbrel {

// "{folder}/{id}.png"
std::filesystem::path sprite_file_path(const std::filesystem::path& folder, uint32_t id);

// Writes `png` byte for byte as sprite `id`, replacing any such file.
Result<void> write_sprite_file(const std::filesystem::path& folder, uint32_t id, std::span<const unsigned char> png);
// Writes decoded pixels as the sprite's 8-bit RGBA PNG.
Result<void> write_sprite_image(const std::filesystem::path& folder, uint32_t id, const RgbaImage& image);
// Writes the 1 x 1 transparent placeholder.
Result<void> write_placeholder_sprite(const std::filesystem::path& folder, uint32_t id);

// The refusal of a sprite id that a project could not hold (it would not open again).
std::string sprite_id_beyond_pool(uint64_t id);

}  // namespace nimbrel
