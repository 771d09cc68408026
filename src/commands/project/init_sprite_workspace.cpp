#include "commands/project/init_sprite_workspace.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "commands/project/project_file.h"
#include "zip/zip_reader.h"
#include "lib/remove_tree.h"
#include "commands/sprites/sprite_files.h"
#include "commands/sprites/sprite_listing.h"
#include "commands/sprites/sprite_names.h"
#include "commands/sprites/sprite_slots.h"
#include "commands/sprites/sprite_workspace.h"
#include "image/png_codec.h"
#include "lib/error_wording.h"
#include "seal/seal.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

struct UnpackedSprite {
  SpriteInfo info;
  ByteVector png;
};

// Every sprite of the project, unsealed and checked, in entry order (a later entry of one id
// replaces the earlier), or the rejection text.
Result<std::vector<UnpackedSprite>> read_project_sprites(const std::string& path) {
  const auto opened = ZipReader::open(path);
  if (!opened.ok()) return Failure{log_failure(kSpritesUnreadable, opened.failure())};
  const auto& zip = opened.value();
  std::vector<UnpackedSprite> sprites;
  std::unordered_map<uint32_t, size_t> slot_of;
  uint64_t total = 0;
  ByteVector sealed;
  for (const auto& entry : zip->entries()) {
    const auto id = sprite_entry_id(entry.name);
    if (!id) continue;
    if (*id > kSpritePoolCeiling)
      return Failure{log_error(kSpritesUnreadable, "sprite id " + std::to_string(*id) + " exceeds the pool ceiling " +
                                                       std::to_string(kSpritePoolCeiling))};
    if (auto read = zip->read(entry, sealed, kSpriteEntryLimit + kSealOverhead); !read.ok())
      return Failure{log_failure(kSpritesUnreadable, read.failure())};
    auto png = open_sealed(sealed, SealPurpose::sprite(*id));
    if (!png) return Failure{log_error(kSpritesUnreadable, "")};
    const auto size = png_size(std::span(png->data(), std::min(png->size(), kPngHeaderBytes)));
    if (!size.ok()) return Failure{log_error(kSpritesUnreadable, "sprite " + std::to_string(*id) + ": " + size.error())};
    const SpriteInfo info{*id, size.value().first, size.value().second};
    total += png->size();
    if (total > kSpritesTotalLimit) return Failure{log_error(kSpritesUnreadable, "the project's sprites are too large")};
    if (auto [it, fresh] = slot_of.emplace(*id, sprites.size()); !fresh) sprites[it->second] = {info, std::move(*png)};
    else sprites.push_back({info, std::move(*png)});
  }
  return sprites;
}

}  // namespace

CommandReply init_sprite_workspace(const std::optional<std::string>& nmbr_path, uint32_t base_count) {
  auto dir = workspace_dir();
  if (!dir.ok()) return CommandReply::error(dir.error());
  const fs::path& folder = dir.value();

  std::vector<UnpackedSprite> sprites;
  if (nmbr_path) {
    auto read = read_project_sprites(*nmbr_path);
    if (!read.ok()) return CommandReply::error(read.error());
    sprites = std::move(read.value());
  }

  if (auto ec = remove_tree(folder); ec && ec != std::errc::no_such_file_or_directory)
    return CommandReply::error(log_error(kWorkspaceUnavailable, ec));
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return CommandReply::error(log_error(kWorkspaceUnavailable, ec));
  std::vector<SpriteInfo> listing;
  listing.reserve(sprites.size());
  for (const auto& sprite : sprites) {
    if (const auto written = write_sprite_file(folder, sprite.info.id, sprite.png); !written.ok())
      return CommandReply::error(log_error(kSpritesUnreadable, written.failure().cause));
    listing.push_back(sprite.info);
  }
  sprites.clear();

  std::vector<uint32_t> placeholders;
  if (auto failure = fill_sprite_slots(folder, base_count == 0 ? 0 : base_count - 1, &placeholders))
    return CommandReply::error(*failure);
  // The folder, emptied above and this process's alone, now holds exactly what was written here,
  // so the listing comes from memory instead of reading every header back.
  for (const uint32_t id : placeholders) listing.push_back({id, 1, 1});
  std::sort(listing.begin(), listing.end(), [](const SpriteInfo& a, const SpriteInfo& b) { return a.id < b.id; });
  return CommandReply::json(sprite_listing_json(folder, listing));
}

}  // namespace nimbrel
