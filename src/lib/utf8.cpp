#include "lib/utf8.h"

#include <simdjson.h>

#include <cstdint>

namespace nimbrel {

std::optional<size_t> invalid_utf8_offset(std::string_view text) {
  // The vectorised check settles valid text (nearly all of it) many times faster; the walk below
  // only finds where invalid text goes wrong.
  if (simdjson::validate_utf8(text.data(), text.size())) return std::nullopt;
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
