#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace nimbrel {

// Where the first byte sequence that is not UTF-8 begins, or none for valid UTF-8.
std::optional<size_t> invalid_utf8_offset(std::string_view text);
bool is_valid_utf8(std::string_view text);

}  // namespace nimbrel
