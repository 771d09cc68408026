#include "commands/sprites/sprite_files.h"

#include "commands/sprites/sprite_names.h"
#include "image/png_codec.h"
#include "lib/posix_file.h"

namespace nimbrel {

namespace {

// A 1 x 1 8-bit RGBA PNG whose one pixel is (0, 0, 0, 0).
constexpr unsigned char kPlaceholderPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00,
    0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x60, 0x00, 0x02, 0x00, 0x00, 0x05, 0x00,
    0x01, 0xe9, 0xfa, 0xdc, 0xd8, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

}  // namespace

std::filesystem::path sprite_file_path(const std::filesystem::path& folder, uint32_t id) {
  return folder / sprite_file_name(id);
}

Result<void> write_sprite_file(const std::filesystem::path& folder, uint32_t id, std::span<const unsigned char> png) {
  const auto path = sprite_file_path(folder, id);
  // A free name has no old sprite to keep whole, so the file is written in place: no temporary
  // name and no rename, which halve what writing a new sprite costs. The working folder is a
  // cache that a crash loses anyway, so no flush is paid per sprite either.
  auto created = write_new_file(path, png);
  if (created.ok() || created.failure().code != std::errc::file_exists) return created;
  return replace_file(path, png, Durability::cache);
}

Result<void> write_sprite_image(const std::filesystem::path& folder, uint32_t id, const RgbaImage& image) {
  auto encoded = encode_png_rgba(image);
  if (!encoded.ok()) return encoded.failure();
  const auto& png = encoded.value();
  return write_sprite_file(folder, id, std::span(reinterpret_cast<const unsigned char*>(png.data()), png.size()));
}

Result<void> write_placeholder_sprite(const std::filesystem::path& folder, uint32_t id) {
  return write_sprite_file(folder, id, kPlaceholderPng);
}

std::string sprite_id_beyond_pool(uint64_t id) {
  return "Sprite id " + std::to_string(id) + " is above the highest sprite id " + std::to_string(kSpritePoolCeiling) + ".";
}

}  // namespace nimbrel
