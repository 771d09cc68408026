#include "commands/firmware/import_sprites_from_bin.h"

#include <chrono>
#include <future>
#include <optional>
#include <variant>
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
#include "image/png_codec.h"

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

struct PackTables {
  std::vector<SpriteSize> sizes;
  std::vector<int32_t> offsets;
};

// The pack's size and offset tables, or the sentence that refuses them.
std::variant<PackTables, std::string> read_pack_tables(std::span<const uint8_t> image, uint32_t base,
                                                        uint32_t size_table, uint32_t count) {
  // 32-bit offsets and counts cannot overflow these 64-bit sums.
  const uint64_t size_need = uint64_t{size_table} + 4 * uint64_t{count};
  if (size_need > image.size()) return table_out_of_bounds("Size", size_need, image.size());
  PackTables tables{std::vector<SpriteSize>(count), std::vector<int32_t>(count)};
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t entry = read_u32(image, size_table + 4 * uint64_t{i});
    tables.sizes[i] = {static_cast<uint16_t>(entry & 0xFFFF), static_cast<uint16_t>(entry >> 16)};
  }
  const uint64_t offset_need = uint64_t{base} + 4 * uint64_t{count};
  if (offset_need > image.size()) return table_out_of_bounds("Offset", offset_need, image.size());
  for (uint32_t i = 0; i < count; ++i) tables.offsets[i] = static_cast<int32_t>(read_u32(image, base + 4 * uint64_t{i}));
  // A project cannot hold an id above the ceiling (it would not open again), so none is written.
  if (count > uint64_t{kSpritePoolCeiling} + 1) return sprite_id_beyond_pool(count - 1);
  return tables;
}

// Sprite i's pixels inside the image, or the sentence that stops the import at it.
std::variant<std::span<const uint8_t>, std::string> sprite_pixels(std::span<const uint8_t> image, uint32_t base,
                                                                   const PackTables& tables, uint32_t i) {
  const int64_t position = int64_t{base} + tables.offsets[i];
  if (position < 0) return "Sprite " + std::to_string(i) + ": negative pixel offset " + std::to_string(position);
  const uint64_t need = uint64_t{tables.sizes[i].width} * tables.sizes[i].height * 2;
  if (static_cast<uint64_t>(position) + need > image.size())
    return "Sprite " + std::to_string(i) + ": pixel data out of bounds (need " + std::to_string(need) +
           " bytes at offset " + std::to_string(position) + ")";
  return image.subspan(static_cast<size_t>(position), need);
}

struct EncodedSprite {
  uint32_t id = 0;
  std::string png;
};

Result<void> write_encoded(const std::filesystem::path& folder, std::vector<EncodedSprite>& sprites) {
  for (const auto& sprite : sprites)
    if (auto written = write_sprite_file(
            folder, sprite.id, std::span(reinterpret_cast<const unsigned char*>(sprite.png.data()), sprite.png.size()));
        !written.ok())
      return written;
  sprites.clear();
  return {};
}

}  // namespace

CommandReply import_sprites_from_bin(const std::string& bin_path, const std::string& app_version, uint32_t base,
                                     uint32_t size_table, uint32_t count) {
  const auto file = read_bin_file(bin_path);
  if (!file.ok()) return CommandReply::error(kNotRecognized);
  const std::span<const uint8_t> image = file.value();

  // The signature check hashes all 8 MiB; it runs on a second thread while the sprites are
  // encoded here, so the user waits for the slower of the two rather than both. Until it has
  // passed, encoded sprites stay in memory: an image that is not genuine writes nothing and
  // words nothing but its one refusal.
  std::future<bool> usable = std::async(std::launch::async, [image, &app_version] {
    const BinCheck check = check_bin_image(image);
    return check.ok &&
           compare_versions(check.bin_version, check.min_app_version, app_version) == VersionVerdict::usable;
  });
  const auto tables = read_pack_tables(image, base, size_table, count);
  const auto folder = workspace_dir();
  // What refuses the whole import, in the order the user is told: the image, the tables, the folder.
  const auto refusal = [&]() -> std::optional<std::string> {
    if (!usable.get()) return kNotRecognized;
    if (const auto* sentence = std::get_if<std::string>(&tables)) return *sentence;
    if (!folder.ok()) return folder.error();
    return std::nullopt;
  };
  if (!std::holds_alternative<PackTables>(tables) || !folder.ok()) return CommandReply::error(*refusal());
  const auto& pack = std::get<PackTables>(tables);

  bool verified = false;
  std::vector<EncodedSprite> pending;
  std::optional<Failure> stop;  // worded: a pack bound; unworded: an encoding failure, worded (and logged) once verified
  for (uint32_t i = 0; i < count; ++i) {
    const auto pixels = sprite_pixels(image, base, pack, i);
    if (const auto* sentence = std::get_if<std::string>(&pixels)) {
      stop = Failure{*sentence};
      break;
    }
    auto png = encode_png_rgba(
        expand_rgb565_sprite(std::get<std::span<const uint8_t>>(pixels), pack.sizes[i].width, pack.sizes[i].height));
    if (!png.ok()) {
      stop = png.failure();
      break;
    }
    pending.push_back({i, std::move(png.value())});
    if (!verified && usable.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      if (const auto sentence = refusal()) return CommandReply::error(*sentence);
      verified = true;
    }
    if (verified)
      if (const auto written = write_encoded(folder.value(), pending); !written.ok())
        return CommandReply::error(map_sprite_write_error(written.failure()));
  }
  if (!verified)
    if (const auto sentence = refusal()) return CommandReply::error(*sentence);
  if (const auto written = write_encoded(folder.value(), pending); !written.ok())
    return CommandReply::error(map_sprite_write_error(written.failure()));
  if (stop) return CommandReply::error(stop->sentence.empty() ? map_sprite_write_error(*stop) : stop->sentence);

  return fill_and_reply_sprite_list(folder.value());
}

}  // namespace nimbrel
