#include "commands/sprites/sprite_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include <nlohmann/json.hpp>

#include "commands/sprites/sprite_names.h"
#include "commands/sprites/sprite_workspace.h"
#include "lib/error_wording.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

uint32_t big_endian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

Result<std::pair<uint32_t, uint32_t>> read_png_size(int dir, const char* name) {
  const int fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Failure{std::error_code(errno, std::system_category()).message()};
  std::array<unsigned char, kPngHeadSize> head{};
  size_t got = 0;
  while (got < head.size()) {
    const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  return png_size(std::span(head.data(), got));
}

}  // namespace

Result<std::pair<uint32_t, uint32_t>> png_size(std::span<const unsigned char> head) {
  static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (head.size() < kPngHeadSize) return Failure{"file too short for a PNG header"};
  if (std::memcmp(head.data(), kSignature, 8) != 0) return Failure{"not a PNG file: bad signature"};
  if (big_endian32(head.data() + 8) != 13 || std::memcmp(head.data() + 12, "IHDR", 4) != 0)
    return Failure{"not a PNG file: IHDR chunk missing"};
  const uint32_t width = big_endian32(head.data() + 16), height = big_endian32(head.data() + 20);
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
    return Failure{"invalid PNG image size " + std::to_string(width) + "x" + std::to_string(height)};
  return std::pair{width, height};
}

Result<std::vector<SpriteInfo>> list_sprite_folder(const fs::path& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) {
    if (errno == ENOENT) return std::vector<SpriteInfo>{};
    return Failure{map_io_error(kSpritesUnreadable, {errno, std::system_category()})};
  }
  std::vector<SpriteInfo> sprites;
  std::optional<std::string> failure;
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const auto id = sprite_file_id(entry->d_name);
    if (!id) continue;
    const auto size = read_png_size(::dirfd(listing), entry->d_name);
    if (!size.ok()) {
      failure = map_sprite_read_error(size.error());
      break;
    }
    sprites.push_back({*id, size.value().first, size.value().second});
    errno = 0;
  }
  if (!failure && errno) failure = map_io_error(kSpritesUnreadable, {errno, std::system_category()});
  ::closedir(listing);
  if (failure) return Failure{*failure};
  std::stable_sort(sprites.begin(), sprites.end(), [](const SpriteInfo& a, const SpriteInfo& b) { return a.id < b.id; });
  return sprites;
}

Result<std::vector<SpriteInfo>> list_sprites() {
  auto dir = workspace_dir();
  if (!dir.ok()) return Failure{dir.error()};
  return list_sprite_folder(dir.value());
}

void write_sprite_list(std::string& out, std::span<const SpriteInfo> sprites) {
  out.reserve(out.size() + 2 + sprites.size() * 36);
  out += '[';
  for (const auto& s : sprites) {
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
  out += nlohmann::json(dir.string()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  out += ",\"sprites\":";
  write_sprite_list(out, sprites);
  out += '}';
  return out;
}

SpriteFailure map_sprite_io_error(uint32_t id, std::string_view cause, std::optional<std::error_code> io) {
  write_diagnostic_line("[nmbr] sprite #" + std::to_string(id) + " (" + std::string(cause) + ")");
  SpriteFailure failure{id, std::nullopt};
  if (io) {
    if (const auto sentence = io_error_sentence(*io); !sentence.empty()) failure.error = std::string(sentence);
  }
  return failure;
}

std::string map_sprite_read_error(std::string_view cause) { return log_error(kSpritesUnreadable, cause); }

}  // namespace nimbrel
