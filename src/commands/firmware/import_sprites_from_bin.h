#pragma once
#include <cstdint>
#include <string>

#include "lib/command_reply.h"

namespace nimbrel {

// Unpacks the built-in sprites of a genuine firmware image usable by an editor of version
// `app_version` into the working folder, sprite i as id i. The pack's size table (width and
// height, u16 each) lies at `size_table`, its offset table (i32, relative to `base`) at `base`.
// Answers with the working folder's sprite list. Nothing is written before the image, the
// versions, both tables and the sprite count have passed their checks; a sprite whose pixels lie
// outside the image stops the import, keeping the sprites written before it.
CommandReply import_sprites_from_bin(const std::string& bin_path, const std::string& app_version, uint32_t base,
                                     uint32_t size_table, uint32_t count);

}  // namespace nimbrel
