#include "commands/sprites/sprite_names.h"

#include "lib/decimal_text.h"

namespace nimbrel {

std::string sprite_file_name(uint32_t id) { return std::to_string(id) + ".png"; }

std::string sprite_entry_name(uint32_t id) { return "sprites/" + std::to_string(id) + ".enc"; }

std::optional<uint32_t> parse_sprite_number(std::string_view text) { return parse_decimal(text, UINT32_MAX); }

std::optional<uint32_t> sprite_file_id(std::string_view file_name) {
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
  const auto leaf = entry_name.substr(entry_name.rfind('/') + 1);
  if (!leaf.ends_with(".enc")) return std::nullopt;
  return parse_sprite_number(leaf.substr(0, leaf.size() - 4));
}

std::optional<size_t> invalid_utf8_offset(std::string_view text) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* p = begin;
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07;
    else return static_cast<size_t>(p - begin);
    if (end - p <= extra) return static_cast<size_t>(p - begin);
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return static_cast<size_t>(p - begin);
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return static_cast<size_t>(p - begin);
    p += extra + 1;
  }
  return std::nullopt;
}

bool is_valid_utf8(std::string_view text) { return !invalid_utf8_offset(text); }

}  // namespace nimbrel
