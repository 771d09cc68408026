#include "commands/sprites/sprite_files.h"

#include "commands/sprites/sprite_names.h"
#include "image/png_codec.h"

namespace nimbrel {

std::filesystem::path sprite_file_path(const std::filesystem::path& folder, uint32_t id) {
  return folder / (std::to_string(id) + ".png");
}

std::optional<ImageError> write_sprite_image(const std::filesystem::path& folder, uint32_t id, const RgbaImage& image) {
  return write_png_rgba(sprite_file_path(folder, id), image);
}

std::string sprite_id_beyond_pool(uint64_t id) {
  return "Sprite id " + std::to_string(id) + " is above the highest sprite id " + std::to_string(kSpritePoolCeiling) + ".";
}

}  // namespace nimbrel
