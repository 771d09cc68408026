#include "commands/project/init_sprite_workspace.h"

#include <fcntl.h>
#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "commands/project/project_file.h"
#include "zip/zip_reader.h"
#include "commands/sprites/sprite_listing.h"
#include "commands/sprites/sprite_names.h"
#include "commands/sprites/sprite_slots.h"
#include "commands/sprites/sprite_workspace.h"
#include "image/png_codec.h"
#include "lib/error_wording.h"
#include "lib/posix_file.h"
#include "seal/seal.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

// The folder is new and this process's alone, and a failed open throws all of it away: a sprite
// goes straight to its name, without the temporary file and rename that a replacement in the
// working folder needs (in a folder of tens of thousands of names those cost more than the data).
// A later entry of the same id overwrites the earlier.
Result<void> write_fresh_sprite(int folder_fd, uint32_t id, std::span<const unsigned char> png) {
  auto file = open_file_at(folder_fd, sprite_file_name(id).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
  if (!file.ok()) return file.failure();
  if (auto written = write_all(file.value().get(), png); !written.ok()) return written;
  return file.value().close();
}

// Unseals, checks and writes the project's sprites into `folder` one at a time, so that memory
// holds one sprite whatever the project's size; adds each to `listing` (a later entry of one id
// replaces the earlier). Fails with the worded rejection of the first failure.
Result<void> unpack_project_sprites(const std::string& path, const fs::path& folder, std::vector<SpriteInfo>& listing) {
  const auto opened = ZipReader::open(path);
  if (!opened.ok()) return Failure{log_failure(kSpritesUnreadable, opened.failure())};
  const auto& zip = opened.value();
  const auto opened_folder = open_file(folder, O_RDONLY | O_DIRECTORY);
  if (!opened_folder.ok()) return Failure{log_error(kSpritesUnreadable, opened_folder.failure().cause)};
  const int folder_fd = opened_folder.value().get();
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
    const auto png = open_sealed(sealed, SealPurpose::sprite(*id));
    if (!png) return Failure{log_error(kSpritesUnreadable, "")};
    const auto size = png_size(std::span(png->data(), std::min(png->size(), kPngHeaderBytes)));
    if (!size.ok())
      return Failure{log_error(kSpritesUnreadable, "sprite " + std::to_string(*id) + ": " + size.failure().cause)};
    // A project this large could not be saved again either.
    total += png->size();
    if (total > kSpritesTotalLimit) return Failure{log_error(kSpritesUnreadable, "the project's sprites are too large")};
    if (const auto written = write_fresh_sprite(folder_fd, *id, *png); !written.ok())
      return Failure{log_error(kSpritesUnreadable, written.failure().cause)};
    const SpriteInfo info{*id, size.value().first, size.value().second};
    if (auto [it, fresh] = slot_of.emplace(*id, listing.size()); !fresh) listing[it->second] = info;
    else listing.push_back(info);
  }
  return {};
}

}  // namespace

CommandReply init_sprite_workspace(const std::optional<std::string>& nmbr_path, uint32_t base_count) {
  auto dir = workspace_dir();
  if (!dir.ok()) return CommandReply::error(dir.error());
  const fs::path& folder = dir.value();

  // The new content is put together beside the working folder and takes its place only when
  // complete: a file that fails to open leaves the open project's sprites untouched.
  auto staged = claim_staging_folder(folder);
  if (!staged) return CommandReply::error(log_error(kWorkspaceUnavailable, "no folder for the new sprites"));
  std::vector<SpriteInfo> listing;
  Result<void> done;
  if (nmbr_path) done = unpack_project_sprites(*nmbr_path, staged->dir, listing);
  std::vector<uint32_t> placeholders;
  if (done.ok()) done = fill_sprite_slots(staged->dir, base_count == 0 ? 0 : base_count - 1, &placeholders);
  if (done.ok())
    if (const auto switched = switch_in_staged(*staged, folder); !switched.ok())
      done = Failure{log_failure(kWorkspaceUnavailable, switched.failure())};
  // After the switch the staged place holds the old content; either way it goes, off the user's path.
  discard_staged(std::move(*staged));
  // What the open used goes back to the system instead of staying with the process.
  ::malloc_trim(0);
  if (!done.ok()) return CommandReply::error(done.error());

  // The folder is this process's alone and holds exactly what was written here, so the listing
  // comes from memory instead of reading every header back.
  for (const uint32_t id : placeholders) listing.push_back({id, 1, 1});
  std::sort(listing.begin(), listing.end(), [](const SpriteInfo& a, const SpriteInfo& b) { return a.id < b.id; });
  return CommandReply::json(sprite_listing_json(folder, listing));
}

}  // namespace nimbrel
