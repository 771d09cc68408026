#pragma once
// The bodies of the sprite commands, each called by the dispatcher with its arguments read.
#include <cstdint>
#include <string>
#include <vector>

#include "lib/command_reply.h"

namespace nimbrel {

// The widest image a sprite may be, and the side above which the inspection flags an image.
inline constexpr uint32_t kMaxSpriteSide = 512;
inline constexpr uint32_t kOversizeSide = 96;

CommandReply add_sprite_placeholder(uint32_t id);
CommandReply add_sprite_placeholders(const std::vector<uint32_t>& ids);
CommandReply delete_sprites(const std::vector<uint32_t>& ids);
CommandReply clear_sprite_workspace(uint32_t base_count);

CommandReply import_sprite_file(uint32_t id, const std::string& src_path);
CommandReply import_sprite_sheet(const std::string& src_path, const std::string& sheet_type, uint32_t start_id);
CommandReply import_sprite_folder(const std::string& src_dir);
CommandReply inspect_sprite_folder(const std::string& src_dir);
CommandReply export_sprites_to_folder(const std::string& parent_dir, const std::string& folder_name);

}  // namespace nimbrel
