#pragma once
// The clip commands: a roster clip's JSON text sealed for the clipboard, and opened again.
// Neither writes a diagnostic: the page treats any rejection of open_clip as "no clip here".
#include <string>
#include <string_view>

#include "lib/command_reply.h"

namespace nimbrel {

// The prefix that marks a clipboard text as a sealed clip.
inline constexpr std::string_view kClipPrefix = "NMBR1:";

// "NMBR1:" and the base64 of `plaintext` sealed for clips; rejects with the empty text when the
// random source fails.
CommandReply seal_clip(const std::string& plaintext);

// The plaintext inside a clip text, checked in order: prefix, base64, seal, UTF-8.
CommandReply open_clip(const std::string& blob);

}  // namespace nimbrel
