#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "image/rgba_image.h"

namespace nimbrel {

// "{folder}/{id}.png"
std::filesystem::path sprite_file_path(const std::filesystem::path& folder, uint32_t id);

// Writes decoded pixels as the sprite's 8-bit RGBA PNG, replacing any file of that name.
std::optional<ImageError> write_sprite_image(const std::filesystem::path& folder, uint32_t id, const RgbaImage& image);

// The refusal of a sprite id that a project could not hold (it would not open again).
std::string sprite_id_beyond_pool(uint64_t id);

}  // namespace nimbrel
