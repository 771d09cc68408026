#include "commands/project/init_sprite_workspace.h"

#include <fcntl.h>
#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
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
#include "lib/ordered_work.h"
#include "lib/posix_file.h"
#include "seal/seal.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

// The folder is new and this process's alone, and a failed open throws all of it away: a sprite
// goes straight to its name, without the temporary file and rename that a replacement in the
// working folder needs (in a folder of tens of thousands of names those cost more than the data).
Result<void> write_fresh_sprite(int folder_fd, uint32_t id, std::span<const unsigned char> png) {
  auto file = open_file_at(folder_fd, sprite_file_name(id).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
  if (!file.ok()) return file.failure();
  if (auto written = write_all(file.value().get(), png); !written.ok()) return written;
  return file.value().close();
}

// One sprite entry unsealed, checked and written by a helper thread: its size from the PNG
// header and its byte count, or the failure's cause (logged by the caller in entry order).
struct UnpackedSprite {
  std::optional<std::string> failure;
  SpriteInfo info;
  size_t bytes = 0;
};

UnpackedSprite unpack_failure(std::string cause) { return {std::move(cause), {}, 0}; }

UnpackedSprite unpack_sprite(const ZipReader& zip, const ZipEntry& entry, uint32_t id, int folder_fd, bool write) {
  ByteVector sealed;
  if (auto read = zip.read(entry, sealed, kSpriteEntryLimit + kSealOverhead); !read.ok())
    return unpack_failure(read.failure().cause);
  const auto png = open_sealed(sealed, SealPurpose::sprite(id));
  if (!png) return unpack_failure("");
  const auto size = png_size(std::span(png->data(), std::min(png->size(), kPngHeaderBytes)));
  if (!size.ok()) return unpack_failure("sprite " + std::to_string(id) + ": " + size.failure().cause);
  if (write)
    if (const auto written = write_fresh_sprite(folder_fd, id, *png); !written.ok())
      return unpack_failure(written.failure().cause);
  return {std::nullopt, {id, size.value().first, size.value().second}, png->size()};
}

// Unseals, checks and writes the project's sprites into `folder`, several at once on helper
// threads, so that memory holds a few sprites whatever the project's size; adds each to `listing`
// (a later entry of one id replaces the earlier). Fails with the worded rejection of the first
// failure in entry order.
Result<void> unpack_project_sprites(const std::string& path, const fs::path& folder, std::vector<SpriteInfo>& listing) {
  const auto opened = ZipReader::open(path);
  if (!opened.ok()) return Failure{log_failure(kSpritesUnreadable, opened.failure())};
  const auto& zip = opened.value();
  const auto opened_folder = open_file(folder, O_RDONLY | O_DIRECTORY);
  if (!opened_folder.ok()) return Failure{log_error(kSpritesUnreadable, opened_folder.failure().cause)};
  const int folder_fd = opened_folder.value().get();

  // The sprite entries in archive order. Of several entries of one id every one is checked but only
  // the last is written, so that entries unpacked side by side still leave the last one's bytes.
  struct SpriteEntry {
    const ZipEntry* entry;
    uint32_t id;
    bool last_of_id;
  };
  std::vector<SpriteEntry> entries;
  std::unordered_map<uint32_t, size_t> last_of;
  // An id past the pool fails the open where it stands, after the entries before it.
  std::optional<uint32_t> beyond_pool;
  for (const auto& entry : zip->entries()) {
    const auto id = sprite_entry_id(entry.name);
    if (!id) continue;
    if (*id > kSpritePoolCeiling) {
      beyond_pool = *id;
      break;
    }
    if (auto [it, fresh] = last_of.emplace(*id, entries.size()); !fresh) it->second = entries.size();
    entries.push_back({&entry, *id, false});
  }
  for (const auto& [id, index] : last_of) entries[index].last_of_id = true;

  std::unordered_map<uint32_t, size_t> slot_of;
  uint64_t total = 0;
  Result<void> outcome;
  produce_in_order<UnpackedSprite>(
      entries.size(), helper_thread_count(), WorkAhead{1024},
      [&](size_t i) { return unpack_sprite(*zip, *entries[i].entry, entries[i].id, folder_fd, entries[i].last_of_id); },
      [](const UnpackedSprite&) { return size_t{0}; },
      [&](size_t, UnpackedSprite& sprite) {
        if (sprite.failure) {
          outcome = Failure{log_error(kSpritesUnreadable, *sprite.failure)};
          return false;
        }
        // A project this large could not be saved again either.
        total += sprite.bytes;
        if (total > kSpritesTotalLimit) {
          outcome = Failure{log_error(kSpritesUnreadable, "the project's sprites are too large")};
          return false;
        }
        if (auto [it, fresh] = slot_of.emplace(sprite.info.id, listing.size()); !fresh) listing[it->second] = sprite.info;
        else listing.push_back(sprite.info);
        return true;
      });
  if (!outcome.ok()) return outcome;
  if (beyond_pool)
    return Failure{log_error(kSpritesUnreadable, "sprite id " + std::to_string(*beyond_pool) + " exceeds the pool ceiling " +
                                                     std::to_string(kSpritePoolCeiling))};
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
