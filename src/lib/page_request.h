#pragma once
// One request of the page as the shell's bridge frames it, read before anything runs.
#include <optional>
#include <string>
#include <string_view>

namespace nimbrel {

struct PageRequest {
  std::string name;
  std::string_view args_text;  // the arguments' JSON text, inside the message
  bool bytes = false;          // the page sent raw bytes instead of arguments
  std::string long_key;        // the key of a long text sent apart, or empty
  std::string_view long_text;  // that text, inside the message
};

// Whether `text` is `key`, compared in constant time: an early exit at the first differing
// character would tell a page, by the time a refusal takes, how much of a guessed key was right.
bool is_invoke_key(std::string_view text, std::string_view key);

// Whether the message starts with a kind and `key`; the message's head is enough.
bool carries_invoke_key(std::string_view message, std::string_view key);

// Reads a message framed as "J" (or "B" for raw bytes), the invoke key, the name as a JSON
// string, then the arguments' JSON text; or "L", the key, the name, the other arguments' JSON
// text, a line break, the long text's key as a JSON string, then the text itself. None when the
// message is framed otherwise or does not carry `key`, which is checked before the rest of the
// message is looked at.
std::optional<PageRequest> read_page_request(std::string_view message, std::string_view key);

}  // namespace nimbrel
