/*
 * Keeps the working folder's sprite ids gapless by writing placeholder PNGs for missing ids.
 * ensure_sprite_slots scans the folder once into a presence table that covers every id up to
 * kSpritePoolCeiling. It then writes each missing id up to the chosen cap and collects per-id
 * failures. fill_sprite_slots turns the first failure into one sentence, and
 * fill_and_reply_sprite_list follows the fill with the sprite listing.
 */
#include "commands/sprites/sprite_slots.h"

#include <dirent.h>

#include <algorithm>

#include "commands/sprites/sprite_files.h"
#include "commands/sprites/sprite_names.h"
#include "commands/sprites/sprite_workspace.h"
#include "lib/error_wording.h"
#include "lib/posix_file.h"

namespace nimbrel {
namespace fs = std::filesystem;

Result<std::vector<SpriteFailure>> ensure_sprite_slots(const fs::path& folder, uint32_t top,
                                                       std::vector<uint32_t>* written) {
  uint32_t cap = std::min(top, kSpritePoolCeiling);
  // The table covers ids 0 to kSpritePoolCeiling. A higher id still raises `highest`, but it is
  // never used as an index.
  std::vector<bool> present(size_t{kSpritePoolCeiling} + 1, false);
  DIR* listing = ::opendir(folder.c_str());
  if (!listing && errno != ENOENT) return Failure{map_io_error(kSpritesUnreadable, last_error())};
  // With no folder and nothing asked for, nothing is written and the folder is not created.
  if (!listing && top == 0) return std::vector<SpriteFailure>{};
  if (listing) {
    bool any = false;
    uint32_t highest = 0;
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
      if (const auto id = sprite_file_id(entry->d_name)) {
        any = true;
        highest = std::max(highest, *id);
        if (*id <= kSpritePoolCeiling) present[*id] = true;
      }
      errno = 0;
    }
    const int listing_errno = errno;
    ::closedir(listing);
    if (listing_errno) return Failure{map_io_error(kSpritesUnreadable, {listing_errno, std::system_category()})};
    if (top == 0 && !any) return std::vector<SpriteFailure>{};
    // The folder's own highest id widens the range, but never past what a project can hold.
    if (any) cap = std::max(cap, std::min(highest, kSpritePoolCeiling));
    // When every id from 0 to cap is present, the function returns before create_directories. For
    // example, files 0, 1 and 3 with top 0 give cap 3, and only 2 is written.
    if (std::all_of(present.begin(), present.begin() + cap + 1, [](bool b) { return b; }))
      return std::vector<SpriteFailure>{};
  }

  std::error_code ec;
  // This is also reached when the folder is missing but top is above 0, with cap then being top
  // clamped to the ceiling.
  fs::create_directories(folder, ec);
  if (ec) return Failure{map_io_error(kWorkspaceUnavailable, ec)};
  std::vector<SpriteFailure> failures;
  for (uint32_t id = 0; id <= cap; ++id) {
    if (present[id]) continue;
    if (const auto written_file = write_placeholder_sprite(folder, id); !written_file.ok())
      failures.push_back(map_sprite_failure(id, written_file.failure()));
    else if (written)
      written->push_back(id);
  }
  return failures;
}

Result<void> fill_sprite_slots(const fs::path& folder, uint32_t top, std::vector<uint32_t>* written) {
  auto slots = ensure_sprite_slots(folder, top, written);
  if (!slots.ok()) return slots.failure();
  if (slots.value().empty()) return {};
  const auto& first = slots.value().front();
  const std::string slot = "Could not fill sprite slot #" + std::to_string(first.id);
  // For example, a first failure for id 4 with sentence S gives "Could not fill sprite slot #4:
  // S", and without a sentence "Could not fill sprite slot #4.".
  return Failure{first.error ? slot + ": " + *first.error : slot + "."};
}

CommandReply fill_and_reply_sprite_list(const fs::path& folder, uint32_t top) {
  if (const auto filled = fill_sprite_slots(folder, top); !filled.ok()) return CommandReply::error(filled.error());
  return reply_sprite_list(list_sprite_folder(folder));
}

}  // namespace nimbrel
