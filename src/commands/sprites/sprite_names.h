#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/utf8.h"

namespace nimbrel {

// The highest sprite id a project holds; a project saved with more would not open again.
inline constexpr uint32_t kSpritePoolCeiling = 65535;

// "{id}.png": a sprite's file in the working folder.
std::string sprite_file_name(uint32_t id);
// "sprites/{id}.enc": a sprite's entry in a project file.
std::string sprite_entry_name(uint32_t id);

// An unsigned 32-bit decimal: digits only after at most one leading '+', leading zeros allowed.
std::optional<uint32_t> parse_sprite_number(std::string_view text);

// The id of a working-folder file named "{id}.png" (007.png and +7.png are sprite 7; 7.PNG is not).
std::optional<uint32_t> sprite_file_id(std::string_view file_name);

// The id under which a working-folder file is packed into a project: like sprite_file_id, but
// every trailing ".png" is dropped (7.png.png is sprite 7) and the name must be valid UTF-8.
std::optional<uint32_t> packed_sprite_id(std::string_view file_name);

// The id of a project entry "sprites/.../{id}.enc".
std::optional<uint32_t> sprite_entry_id(std::string_view entry_name);

}  // namespace nimbrel
