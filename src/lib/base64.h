#pragma once
#include <span>
#include <string>
#include <string_view>

#include "lib/result.h"
#include "lib/bytes.h"

namespace nimbrel {

// Standard base64 with '=' padding and no line breaks.
std::string encode_base64(std::span<const unsigned char> bytes);

// Only the canonical standard form decodes: every character from the alphabet, complete padding,
// zero bits after the data in the last character. The failure describes the first fault found.
Result<ByteVector> decode_base64_strict(std::string_view text);

}  // namespace nimbrel
