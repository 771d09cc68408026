#include "commands/firmware/import_sprites_from_bin.h"

#include <vector>

#include "commands/firmware/bin_file.h"
#include "commands/firmware/bin_image.h"
#include "commands/firmware/sprite_pack.h"
#include "commands/sprites/sprite_files.h"
#include "commands/sprites/sprite_listing.h"
#include "commands/sprites/sprite_names.h"
#include "commands/sprites/sprite_report.h"
#include "commands/sprites/sprite_slots.h"
#include "commands/sprites/sprite_workspace.h"

namespace nimbrel {

namespace {

constexpr const char* kNotRecognized = "The linked .bin is no longer recognized.";

uint32_t read_u32(std::span<const uint8_t> bytes, uint64_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 | uint32_t{bytes[at + 3]} << 24;
}

std::string table_out_of_bounds(const char* table, uint64_t need, uint64_t file_size) {
  return std::string(table) + " table out of bounds: need " + std::to_string(need) + " bytes, file has " +
         std::to_string(file_size);
}

struct SpriteSize {
  uint16_t width = 0;
  uint16_t height = 0;
};

}  // namespace

CommandReply import_sprites_from_bin(const std::string& bin_path, const std::string& app_version, uint32_t base,
                                     uint32_t size_table, uint32_t count) {
  const auto file = read_bin_file(bin_path);
  if (!file.ok()) return CommandReply::error(kNotRecognized);
  const std::span<const uint8_t> image = file.value();
  const BinCheck check = check_bin_image(image);
  if (!check.ok) return CommandReply::error(kNotRecognized);
  if (compare_versions(check.bin_version, check.min_app_version, app_version) != VersionVerdict::usable)
    return CommandReply::error(kNotRecognized);

  // 32-bit offsets and counts cannot overflow these 64-bit sums.
  const uint64_t size_need = uint64_t{size_table} + 4 * uint64_t{count};
  if (size_need > image.size()) return CommandReply::error(table_out_of_bounds("Size", size_need, image.size()));
  std::vector<SpriteSize> sizes(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t entry = read_u32(image, size_table + 4 * uint64_t{i});
    sizes[i] = {static_cast<uint16_t>(entry & 0xFFFF), static_cast<uint16_t>(entry >> 16)};
  }
  const uint64_t offset_need = uint64_t{base} + 4 * uint64_t{count};
  if (offset_need > image.size()) return CommandReply::error(table_out_of_bounds("Offset", offset_need, image.size()));
  std::vector<int32_t> offsets(count);
  for (uint32_t i = 0; i < count; ++i) offsets[i] = static_cast<int32_t>(read_u32(image, base + 4 * uint64_t{i}));
  // A project cannot hold an id above the ceiling (it would not open again), so none is written.
  if (count > uint64_t{kSpritePoolCeiling} + 1) return CommandReply::error(sprite_id_beyond_pool(count - 1));

  const auto folder = workspace_dir();
  if (!folder.ok()) return CommandReply::error(folder.error());
  for (uint32_t i = 0; i < count; ++i) {
    const int64_t position = int64_t{base} + offsets[i];
    if (position < 0)
      return CommandReply::error("Sprite " + std::to_string(i) + ": negative pixel offset " + std::to_string(position));
    const uint64_t need = uint64_t{sizes[i].width} * sizes[i].height * 2;
    if (static_cast<uint64_t>(position) + need > image.size())
      return CommandReply::error("Sprite " + std::to_string(i) + ": pixel data out of bounds (need " +
                                 std::to_string(need) + " bytes at offset " + std::to_string(position) + ")");
    const auto sprite = expand_rgb565_sprite(image.subspan(static_cast<size_t>(position), need), sizes[i].width, sizes[i].height);
    if (const auto written = write_sprite_image(folder.value(), i, sprite); !written.ok())
      return CommandReply::error(map_sprite_write_error(written.failure()));
  }

  return fill_and_reply_sprite_list(folder.value());
}

}  // namespace nimbrel
