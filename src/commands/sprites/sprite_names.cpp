/*
 * Maps sprite ids to and from their names in the working folder ("{id}.png") and in a project file
 * ("sprites/{id}.enc"). Every parser ends in parse_sprite_number, so all accept the same decimal
 * forms. A name that fails its shape check gives no id rather than an error.
 */
#include "commands/sprites/sprite_names.h"

#include "lib/decimal_text.h"
#include "lib/utf8.h"

namespace nimbrel {

std::string sprite_file_name(uint32_t id) { return std::to_string(id) + ".png"; }

std::string sprite_entry_name(uint32_t id) { return "sprites/" + std::to_string(id) + ".enc"; }

std::optional<uint32_t> parse_sprite_number(std::string_view text) { return parse_decimal(text, UINT32_MAX); }

std::optional<uint32_t> sprite_file_id(std::string_view file_name) {
  // rfind takes the last dot, so "7.png.png" splits into the stem "7.png", which then fails the
  // number parse.
  const auto dot = file_name.rfind('.');
  // A name whose only dot leads it (".png") has no extension.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  if (file_name.substr(dot + 1) != "png") return std::nullopt;
  return parse_sprite_number(file_name.substr(0, dot));
}

std::optional<uint32_t> packed_sprite_id(std::string_view file_name) {
  if (!file_name.ends_with(".png") || !is_valid_utf8(file_name)) return std::nullopt;
  while (file_name.ends_with(".png")) file_name.remove_suffix(4);
  return parse_sprite_number(file_name);
}

std::optional<uint32_t> sprite_entry_id(std::string_view entry_name) {
  if (!entry_name.starts_with("sprites/")) return std::nullopt;
  // The prefix holds a slash, so rfind always finds one, and "sprites/a/7.enc" keeps only "7.enc".
  const auto leaf = entry_name.substr(entry_name.rfind('/') + 1);
  if (!leaf.ends_with(".enc")) return std::nullopt;
  return parse_sprite_number(leaf.substr(0, leaf.size() - 4));
}

}  // namespace nimbrel
