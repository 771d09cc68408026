/*
 * Turns the sprite-named files of a folder into a list of ids with their pixel sizes, read from
 * each PNG header alone, and formats that list as JSON. list_sprite_files lists the names,
 * list_sprite_folder opens the folder, reads each header relative to it and sorts by id, and
 * write_sprite_list and its callers write the reply. The map_sprite_* functions log a failed
 * sprite as a diagnostic line and turn it into an entry for a failed list.
 */
#include "commands/sprites/sprite_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "commands/sprites/sprite_names.h"
#include "image/png_codec.h"
#include "lib/posix_file.h"
#include "lib/error_wording.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

// Opened relative to the folder's descriptor, and only the first kPngHeaderBytes are read, never
// the whole image.
Result<std::pair<uint32_t, uint32_t>> read_png_size(int dir, const char* name) {
  const auto file = open_file_at(dir, name, O_RDONLY);
  if (!file.ok()) return file.failure();
  const auto head = read_head(file.value().get(), kPngHeaderBytes);
  if (!head.ok()) return head.failure();
  return png_size(head.value());
}

}  // namespace

Result<std::pair<uint32_t, uint32_t>> png_size(std::span<const unsigned char> head) {
  const auto size = png_header_size(head);
  if (!size.ok()) return size.failure();
  return std::pair{size.value().width, size.value().height};
}

// `id_of` decides which names are sprites; names it maps to nothing are skipped, and the rest keep
// listing order.
Result<std::vector<SpriteFileEntry>> list_sprite_files(const fs::path& folder,
                                                        std::optional<uint32_t> (*id_of)(std::string_view)) {
  std::vector<SpriteFileEntry> files;
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) {
    // A missing folder, or a path through a file, gives an empty list rather than an error.
    if (errno == ENOENT || errno == ENOTDIR) return files;
    return os_failure(last_error());
  }
  // readdir returns null both at the end and on an error, so errno is cleared before each call to
  // tell the two apart.
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (const auto id = id_of(entry->d_name)) files.push_back({entry->d_name, *id});
    errno = 0;
  }
  const auto listing_error = errno ? last_error() : std::error_code{};
  ::closedir(listing);
  if (listing_error) return os_failure(listing_error);
  return files;
}

Result<std::vector<SpriteInfo>> list_sprite_folder(const fs::path& folder) {
  // Opened first, so that a folder that is a file stays an error here; only a missing one lists empty.
  const auto dir = open_file(folder, O_RDONLY | O_DIRECTORY);
  if (!dir.ok() && dir.failure().code == std::errc::no_such_file_or_directory) return std::vector<SpriteInfo>{};
  if (!dir.ok()) return Failure{map_io_error(kSpritesUnreadable, dir.failure().code)};
  const auto files = list_sprite_files(folder, sprite_file_id);
  if (!files.ok()) return Failure{map_io_error(kSpritesUnreadable, files.failure().code)};
  std::vector<SpriteInfo> sprites;
  sprites.reserve(files.value().size());
  for (const auto& file : files.value()) {
    const auto size = read_png_size(dir.value().get(), file.name.c_str());
    // A single sprite with an unreadable header fails the whole listing.
    if (!size.ok()) return Failure{map_sprite_read_error(size.failure().cause)};
    sprites.push_back({file.id, size.value().first, size.value().second});
  }
  // Stable, so two names of one id keep their listing order.
  std::stable_sort(sprites.begin(), sprites.end(), [](const SpriteInfo& a, const SpriteInfo& b) { return a.id < b.id; });
  return sprites;
}

void write_sprite_list(std::string& out, std::span<const SpriteInfo> sprites) {
  out.reserve(out.size() + 2 + sprites.size() * 36);
  out += '[';
  for (const auto& s : sprites) {
    // Only the first entry follows the opening bracket; each later one follows a '}'.
    if (out.back() != '[') out += ',';
    out += "{\"id\":" + std::to_string(s.id) + ",\"width\":" + std::to_string(s.width) +
           ",\"height\":" + std::to_string(s.height) + '}';
  }
  out += ']';
}

CommandReply reply_sprite_list(const Result<std::vector<SpriteInfo>>& sprites) {
  if (!sprites.ok()) return CommandReply::error(sprites.error());
  std::string out;
  out.reserve(128);
  write_sprite_list(out, sprites.value());
  return CommandReply::json(std::move(out));
}

std::string sprite_listing_json(const fs::path& dir, std::span<const SpriteInfo> sprites) {
  std::string out = "{\"dir\":";
  // Path bytes that are not UTF-8 are replaced rather than making the dump throw.
  out += nlohmann::json(dir.string()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  out += ",\"sprites\":";
  write_sprite_list(out, sprites);
  out += '}';
  return out;
}

// The diagnostic line is always written. `error` stays empty unless an I/O code was given and
// io_error_sentence has a sentence for it.
SpriteFailure map_sprite_io_error(uint32_t id, std::string_view cause, std::optional<std::error_code> io) {
  write_diagnostic_line("[nmbr] sprite #" + std::to_string(id) + " (" + std::string(cause) + ")");
  SpriteFailure failure{id, std::nullopt};
  if (io) {
    if (const auto sentence = io_error_sentence(*io); !sentence.empty()) failure.error = std::string(sentence);
  }
  return failure;
}

// A failure without an error code logs its cause and carries no sentence; one with a code logs
// that code's message.
SpriteFailure map_sprite_failure(uint32_t id, const Failure& failure) {
  if (!failure.code) return map_sprite_io_error(id, failure.cause, std::nullopt);
  return map_sprite_io_error(id, failure.code.message(), failure.code);
}

std::string map_sprite_read_error(std::string_view cause) { return log_error(kSpritesUnreadable, cause); }

}  // namespace nimbrel
