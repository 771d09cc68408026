#include "commands/sprites/sprite_slots.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "commands/sprites/sprite_names.h"
#include "commands/sprites/sprite_workspace.h"
#include "lib/error_wording.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

// A 1 x 1 8-bit RGBA PNG whose one pixel is (0, 0, 0, 0).
constexpr unsigned char kPlaceholderPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00,
    0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x60, 0x00, 0x02, 0x00, 0x00, 0x05, 0x00,
    0x01, 0xe9, 0xfa, 0xdc, 0xd8, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

std::error_code last_error() { return {errno, std::system_category()}; }

}  // namespace

std::error_code write_sprite_bytes(const fs::path& folder, uint32_t id, std::span<const unsigned char> png) {
  const fs::path path = folder / (std::to_string(id) + ".png");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return last_error();
  std::error_code ec;
  size_t done = 0;
  while (done < png.size()) {
    const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ec = last_error();
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0 && !ec) ec = last_error();
  return ec;
}

std::error_code write_placeholder_sprite(const fs::path& folder, uint32_t id) {
  return write_sprite_bytes(folder, id, kPlaceholderPng);
}

Result<std::vector<SpriteFailure>> ensure_sprite_slots(const fs::path& folder, uint32_t top,
                                                       std::vector<uint32_t>* written) {
  uint32_t cap = std::min(top, kSpritePoolCeiling);
  std::vector<bool> present(size_t{kSpritePoolCeiling} + 1, false);
  DIR* listing = ::opendir(folder.c_str());
  if (!listing && errno != ENOENT) return Failure{map_io_error(kSpritesUnreadable, last_error())};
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
    if (std::all_of(present.begin(), present.begin() + cap + 1, [](bool b) { return b; }))
      return std::vector<SpriteFailure>{};
  }

  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Failure{map_io_error(kWorkspaceUnavailable, ec)};
  std::vector<SpriteFailure> failures;
  for (uint32_t id = 0; id <= cap; ++id) {
    if (present[id]) continue;
    if (const auto write_error = write_placeholder_sprite(folder, id))
      failures.push_back(map_sprite_io_error(id, write_error.message(), write_error));
    else if (written)
      written->push_back(id);
  }
  return failures;
}

std::optional<std::string> fill_sprite_slots(const fs::path& folder, uint32_t top, std::vector<uint32_t>* written) {
  auto slots = ensure_sprite_slots(folder, top, written);
  if (!slots.ok()) return slots.error();
  if (slots.value().empty()) return std::nullopt;
  const auto& first = slots.value().front();
  const std::string slot = "Could not fill sprite slot #" + std::to_string(first.id);
  return first.error ? slot + ": " + *first.error : slot + ".";
}

}  // namespace nimbrel
