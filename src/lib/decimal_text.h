#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace nimbrel {

// Decimal digits, after an optional '+', whose value is at most `max`; anything else is none.
// Sprite names and version texts both take this form.
inline std::optional<uint32_t> parse_decimal(std::string_view text, uint32_t max) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > max) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace nimbrel
