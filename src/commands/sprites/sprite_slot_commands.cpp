// add_sprite_placeholder, add_sprite_placeholders, delete_sprites, clear_sprite_workspace.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "commands/sprites/sprite_commands.h"
#include "commands/sprites/sprite_files.h"
#include "commands/sprites/sprite_listing.h"
#include "commands/sprites/sprite_names.h"
#include "commands/sprites/sprite_report.h"
#include "commands/sprites/sprite_slots.h"
#include "commands/sprites/sprite_workspace.h"
#include "lib/error_wording.h"

namespace nimbrel {

namespace fs = std::filesystem;

namespace {

// Wraps an errno value as a system error_code, so message() gives the platform's wording.
std::error_code errno_code(int e) { return {e, std::system_category()}; }

// The refill below the highest id and the final listing that end both batch commands.
Result<SpriteReport> finish_report(const fs::path& folder, std::vector<SpriteFailure> failed) {
  // With top 0, only gaps below the folder's own highest id are refilled. The refill's failures go
  // after the command's own.
  auto slots = ensure_sprite_slots(folder, 0);
  if (!slots.ok()) return slots.failure();
  failed.insert(failed.end(), slots.value().begin(), slots.value().end());
  auto sprites = list_sprite_folder(folder);
  if (!sprites.ok()) return sprites.failure();
  return SpriteReport{std::move(sprites.value()), std::move(failed)};
}

}  // namespace

CommandReply add_sprite_placeholder(uint32_t id) {
  const auto folder = workspace_dir();
  if (!folder.ok()) return CommandReply::error(folder.error());
  // Out-of-range ids are rejected before any file is written.
  if (id > kSpritePoolCeiling) return CommandReply::error(sprite_id_beyond_pool(id));
  if (const auto written = write_placeholder_sprite(folder.value(), id); !written.ok())
    return CommandReply::error(map_sprite_write_error(written.failure()));
  return fill_and_reply_sprite_list(folder.value());
}

CommandReply add_sprite_placeholders(const std::vector<uint32_t>& ids) {
  const auto folder = workspace_dir();
  // A missing workspace fails the whole batch instead of each id.
  if (!folder.ok()) return reply_sprite_report(Failure{folder.error()});
  std::vector<SpriteFailure> failed;
  for (const uint32_t id : ids) {
    if (id > kSpritePoolCeiling) {
      // An id over the ceiling becomes a failure record, and the loop goes on with the next id.
      failed.push_back(map_sprite_io_error(id, sprite_id_beyond_pool(id), std::nullopt));
      continue;
    }
    if (const auto written = write_placeholder_sprite(folder.value(), id); !written.ok())
      failed.push_back(map_sprite_failure(id, written.failure()));
  }
  return reply_sprite_report(finish_report(folder.value(), std::move(failed)));
}

CommandReply delete_sprites(const std::vector<uint32_t>& ids) {
  const auto folder = workspace_dir();
  if (!folder.ok()) return reply_sprite_report(Failure{folder.error()});
  std::vector<SpriteFailure> failed;
  for (const uint32_t id : ids) {
    const auto path = sprite_file_path(folder.value(), id);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) continue;  // absent, or already removed as a duplicate
    // Only an unlink error after a successful stat is recorded, so asking to delete an absent id
    // is no failure.
    if (::unlink(path.c_str()) != 0) {
      const auto error = errno_code(errno);
      failed.push_back(map_sprite_io_error(id, error.message(), error));
    }
  }
  // Deleting an id below the highest one left leaves a gap that finish_report refills with a
  // placeholder. For example, deleting 3 from 0 to 5 refills 3, while deleting 5 leaves 0 to 4 as
  // they are.
  return reply_sprite_report(finish_report(folder.value(), std::move(failed)));
}

CommandReply clear_sprite_workspace(uint32_t base_count) {
  const auto folder = workspace_dir();
  if (!folder.ok()) return CommandReply::error(folder.error());
  const fs::path& dir = folder.value();
  if (DIR* listing = ::opendir(dir.c_str())) {
    // readdir returns null both at the end and on error, so errno is zeroed before each call to
    // tell these apart.
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
      const std::string_view name = entry->d_name;
      const auto dot = name.rfind('.');
      // Every "*.png" goes, sprite-named or not; a directory of that name cannot be unlinked and stays.
      if (dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == "png") ::unlinkat(::dirfd(listing), entry->d_name, 0);
      errno = 0;
    }
    const int listing_errno = errno;
    ::closedir(listing);
    // listing_errno was saved before closedir, so closedir cannot overwrite it.
    if (listing_errno) return CommandReply::error(map_io_error(kSpritesUnreadable, errno_code(listing_errno)));
  } else if (errno != ENOENT && errno != ENOTDIR) {
    // A folder that is missing or not a directory counts as already cleared; any other open error
    // is reported.
    return CommandReply::error(map_io_error(kSpritesUnreadable, errno_code(errno)));
  }
  // base_count sprites hold ids 0 to base_count−1, so 3 gives top 2 and the slots 0 to 2 are
  // refilled with placeholders.
  const uint32_t top = base_count == 0 ? 0 : base_count - 1;
  return fill_and_reply_sprite_list(dir, top);
}

}  // namespace nimbrel
