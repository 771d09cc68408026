#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "lib/command_reply.h"
#include "lib/result.h"

namespace nimbrel {

inline constexpr std::string_view kSpritesUnreadable = "Could not read the sprites in that project.";

// One sprite of the working folder, with its size from the PNG header.
struct SpriteInfo {
  uint32_t id = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

// One sprite that an operation on the working folder failed to change; `error` is one of the
// fixed I/O sentences, or none.
struct SpriteFailure {
  uint32_t id = 0;
  std::optional<std::string> error;
};

// The width and height from a PNG's header (png_header_size); the failure's cause says what is wrong.
Result<std::pair<uint32_t, uint32_t>> png_size(std::span<const unsigned char> head);

// One entry of the working folder that names a sprite.
struct SpriteFileEntry {
  std::string name;
  uint32_t id = 0;
};

// The entries of `folder` to which `id_of` gives a sprite id, in listing order; a missing folder has
// none. The failure carries the system error, for the caller to word.
Result<std::vector<SpriteFileEntry>> list_sprite_files(const std::filesystem::path& folder,
                                                        std::optional<uint32_t> (*id_of)(std::string_view));

// The sprites of `folder` in ascending id order (files of equal id in listing order); a missing
// folder has none.
Result<std::vector<SpriteInfo>> list_sprite_folder(const std::filesystem::path& folder);

// `[{"id":0,"width":64,"height":64},...]`
void write_sprite_list(std::string& out, std::span<const SpriteInfo> sprites);
CommandReply reply_sprite_list(const Result<std::vector<SpriteInfo>>& sprites);
// `{"dir":"...","sprites":[...]}`
std::string sprite_listing_json(const std::filesystem::path& dir, std::span<const SpriteInfo> sprites);

// Logs "[nmbr] sprite #{id} ({cause})" and classifies `io` into the record's sentence.
SpriteFailure map_sprite_io_error(uint32_t id, std::string_view cause, std::optional<std::error_code> io);
SpriteFailure map_sprite_failure(uint32_t id, const Failure& failure);
// Logs the cause under kSpritesUnreadable and returns that sentence.
std::string map_sprite_read_error(std::string_view cause);

}  // namespace nimbrel
