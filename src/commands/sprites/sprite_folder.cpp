// import_sprite_folder and inspect_sprite_folder: the sprite-named PNG files of a folder.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "commands/sprites/sprite_commands.h"
#include "commands/sprites/sprite_files.h"
#include "commands/sprites/sprite_listing.h"
#include "commands/sprites/sprite_names.h"
#include "commands/sprites/sprite_slots.h"
#include "commands/sprites/sprite_workspace.h"
#include "image/image_decode.h"
#include "lib/error_wording.h"

namespace nimbrel {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFolderUnreadable = "Could not read that folder.";

Failure folder_failure(int e) { return Failure{map_io_error(kFolderUnreadable, {e, std::system_category()})}; }

// Calls `visit(name)` for every entry of `dir` but "." and "..", in listing order. Fails with the
// rejection when the folder or one of its entries cannot be read.
template <class Visit>
Result<void> for_each_entry(const std::string& dir, Visit visit) {
  DIR* listing = ::opendir(dir.c_str());
  if (!listing) return folder_failure(errno);
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") visit(fs::path(dir) / entry->d_name, name);
    errno = 0;
  }
  const int listing_errno = errno;
  ::closedir(listing);
  if (listing_errno) return folder_failure(listing_errno);
  return {};
}

void write_text_list(std::string& out, std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  out += '[';
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) out += ',';
    out += nlohmann::json(names[i]).dump();
  }
  out += ']';
}

}  // namespace

CommandReply import_sprite_folder(const std::string& src_dir) {
  const auto folder = workspace_dir();
  if (!folder.ok()) return CommandReply::error(folder.error());
  std::vector<std::pair<std::string, uint32_t>> named;
  const auto listed = for_each_entry(src_dir, [&](const fs::path&, std::string_view name) {
    const auto id = sprite_file_id(name);
    if (id && *id <= kSpritePoolCeiling) named.emplace_back(std::string(name), *id);
  });
  if (!listed.ok()) return CommandReply::error(listed.error());
  // Written in name order, so that of two names of one id (7.png, 007.png) the later one stays,
  // whatever order the folder lists them in: the one the inspection counted.
  std::sort(named.begin(), named.end());
  for (const auto& [name, id] : named) {
    // load_image reads only regular files: a pipe or a folder named like a sprite is passed over,
    // like an unreadable or over-sized image and a sprite that fails to write.
    const auto load = load_image(fs::path(src_dir) / name, kMaxSpriteSide);
    if (!load.ok()) continue;
    if (const auto* image = std::get_if<RgbaImage>(&load.value())) (void)write_sprite_image(folder.value(), id, *image);
  }
  return fill_and_reply_sprite_list(folder.value());
}

CommandReply inspect_sprite_folder(const std::string& src_dir) {
  std::vector<uint32_t> valid_ids;
  std::vector<std::string> bad_names, oversize, too_large;
  // Per id, the later valid name and whether it is over-sized: only that file stays after an import.
  std::map<uint32_t, std::pair<std::string, bool>> kept;
  const auto listed = for_each_entry(src_dir, [&](const fs::path& path, std::string_view name) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    const std::string shown = is_valid_utf8(name) ? std::string(name) : std::string();
    const auto id = sprite_file_id(name);
    if (!id) return bad_names.push_back(shown);
    const auto size = read_image_size(path);
    if (!size.ok()) return bad_names.push_back(shown);
    const auto& header = size.value();
    if (header.width > kMaxSpriteSide || header.height > kMaxSpriteSide) return too_large.push_back(shown);
    valid_ids.push_back(*id);
    const bool over = header.width > kOversizeSide || header.height > kOversizeSide;
    auto [at, added] = kept.try_emplace(*id, std::string(name), over);
    if (!added && at->second.first < name) at->second = {std::string(name), over};
  });
  for (const auto& [id, file] : kept)
    if (file.second) oversize.push_back(is_valid_utf8(file.first) ? file.first : std::string());
  if (!listed.ok()) return CommandReply::error(listed.error());
  std::sort(valid_ids.begin(), valid_ids.end());
  std::string out;
  out.reserve(128);
  out += "{\"validIds\":[";
  for (size_t i = 0; i < valid_ids.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(valid_ids[i]);
  }
  out += "],\"badNames\":";
  write_text_list(out, std::move(bad_names));
  out += ",\"oversize\":";
  write_text_list(out, std::move(oversize));
  out += ",\"tooLarge\":";
  write_text_list(out, std::move(too_large));
  out += '}';
  return CommandReply::json(std::move(out));
}

}  // namespace nimbrel
