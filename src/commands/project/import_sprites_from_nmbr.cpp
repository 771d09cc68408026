#include "commands/project/import_sprites_from_nmbr.h"

#include <filesystem>

#include "commands/project/project_file.h"
#include "zip/zip_reader.h"
#include "commands/sprites/sprite_files.h"
#include "commands/sprites/sprite_listing.h"
#include "commands/sprites/sprite_names.h"
#include "commands/sprites/sprite_report.h"
#include "commands/sprites/sprite_slots.h"
#include "commands/sprites/sprite_workspace.h"
#include "lib/error_wording.h"
#include "seal/seal.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

Result<void> write_placeholder(const fs::path& folder, uint32_t id) {
  if (const auto written = write_placeholder_sprite(folder, id); !written.ok())
    return Failure{map_sprite_write_error(written.failure())};
  return {};
}

// One copy: the source sprite's PNG as dest, or a placeholder when the source has none it can
// give. `sealed` is reused across copies so that only one entry is held at a time.
Result<void> copy_sprite(const ZipReader& zip, const fs::path& folder, const SpriteCopy& copy, ByteVector& sealed) {
  const ZipEntry* entry = zip.find(sprite_entry_name(copy.src));
  if (!entry || !ZipReader::check_readable(*entry).ok()) return write_placeholder(folder, copy.dest);
  if (const auto read = zip.read(*entry, sealed, kSpriteEntryLimit + kSealOverhead); !read.ok())
    return Failure{map_sprite_read_error(read.failure().cause)};
  const auto png = open_sealed(sealed, SealPurpose::sprite(copy.src));
  if (!png) {
    write_diagnostic_line("[nmbr] sprite #" + std::to_string(copy.src) + " could not be read from the source project ()");
    return write_placeholder(folder, copy.dest);
  }
  if (const auto written = write_sprite_file(folder, copy.dest, *png); !written.ok())
    return Failure{log_error(kSpritesUnreadable, written.failure().cause)};
  return {};
}

}  // namespace

CommandReply import_sprites_from_nmbr(const std::string& src_nmbr_path, const std::vector<SpriteCopy>& mappings) {
  const auto dir = workspace_dir();
  if (!dir.ok()) return CommandReply::error(dir.error());
  const fs::path& folder = dir.value();
  // A project cannot hold such an id (it would not open again), so none is ever written.
  for (const auto& copy : mappings)
    if (copy.dest > kSpritePoolCeiling) return CommandReply::error(sprite_id_beyond_pool(copy.dest));
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return CommandReply::error(log_error(kWorkspaceUnavailable, ec));

  const auto zip = ZipReader::open(src_nmbr_path);
  if (!zip.ok()) return CommandReply::error(map_sprite_read_error(zip.failure().cause));
  ByteVector sealed;
  for (const auto& copy : mappings)
    if (const auto copied = copy_sprite(*zip.value(), folder, copy, sealed); !copied.ok())
      return CommandReply::error(copied.error());

  return fill_and_reply_sprite_list(folder);
}

}  // namespace nimbrel
