/*
 * Seals clip text for the clipboard and opens it again. seal_clip seals the bytes for the clip
 * purpose and writes the prefix plus base64; open_clip undoes each layer in reverse and rejects at
 * the first one that fails. Each rejection carries a short reason, except a failed seal or open,
 * which rejects with empty text.
 */
#include "commands/clips/clip_commands.h"

#include <span>
#include <string_view>

#include "commands/sprites/sprite_names.h"
#include "lib/base64.h"
#include "seal/seal.h"

namespace nimbrel {

namespace {

// Views the text's bytes without copying, as the unsigned span that seal takes.
std::span<const unsigned char> bytes_of(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

}  // namespace

CommandReply seal_clip(const std::string& plaintext) {
  const auto sealed = seal(bytes_of(plaintext), SealPurpose::clip());
  if (!sealed) return CommandReply::error("");
  return CommandReply::text(std::string(kClipPrefix) + encode_base64(*sealed));
}

CommandReply open_clip(const std::string& blob) {
  if (!std::string_view(blob).starts_with(kClipPrefix)) return CommandReply::error("not a sealed clip");
  const auto sealed = decode_base64_strict(std::string_view(blob).substr(kClipPrefix.size()));
  if (!sealed.ok()) return CommandReply::error("clip is not valid base64: " + sealed.error());
  const auto plain = open_sealed(sealed.value(), SealPurpose::clip());
  if (!plain) return CommandReply::error("");
  const std::string text(plain->begin(), plain->end());
  if (const auto offset = invalid_utf8_offset(text))
    return CommandReply::error("clip is not valid UTF-8: invalid UTF-8 sequence starting at byte " + std::to_string(*offset));
  return CommandReply::text(text);
}

}  // namespace nimbrel
