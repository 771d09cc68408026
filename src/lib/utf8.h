#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nimbrel {

// Where the first byte sequence that is not UTF-8 begins, or none for valid UTF-8.
std::optional<size_t> invalid_utf8_offset(std::string_view text);
bool is_valid_utf8(std::string_view text);

// A JSON text, given as valid UTF-8, with every character beyond ASCII written as a \u escape
// (a surrogate pair past U+FFFF): the same JSON, which the web view holds as one byte per
// character and so takes over several times faster. A character right after an unpaired
// backslash stays as it is, so a text that was not JSON does not become JSON.
std::string json_in_ascii(std::string_view valid_utf8);

}  // namespace nimbrel
