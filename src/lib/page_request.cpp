/*
 * Parses one framed page message: it checks the invoke key right after the one-letter kind, then
 * reads the name as a JSON string and splits off the arguments' text. For kind L it also splits
 * off a separately keyed long text.
 */
#include "lib/page_request.h"

#include <sodium.h>

#include <nlohmann/json.hpp>

namespace nimbrel {

namespace {

// The JSON string that starts at `text`; `end` is set past it.
std::optional<std::string> read_json_string(std::string_view text, size_t& end) {
  if (text.empty() || text[0] != '"') return std::nullopt;
  size_t i = 1;
  while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
  if (i >= text.size()) return std::nullopt;
  // Parsing with exceptions off turns a malformed escape into a discarded value, which the
  // is_string check then rejects.
  const auto value = nlohmann::json::parse(text.substr(0, i + 1), nullptr, false);
  if (!value.is_string()) return std::nullopt;
  end = i + 1;
  return value.get<std::string>();
}

}  // namespace

bool is_invoke_key(std::string_view text, std::string_view key) {
  return text.size() == key.size() && sodium_memcmp(text.data(), key.data(), key.size()) == 0;
}

bool carries_invoke_key(std::string_view message, std::string_view key) {
  // With a 32-character key the message needs at least 33 characters, so the slice after the kind
  // letter always has the key's full length.
  return message.size() > key.size() && is_invoke_key(message.substr(1, key.size()), key);
}

std::optional<PageRequest> read_page_request(std::string_view message, std::string_view key) {
  if (!carries_invoke_key(message, key)) return std::nullopt;
  const char kind = message[0];
  if (kind != 'J' && kind != 'B' && kind != 'L') return std::nullopt;
  const size_t name_start = 1 + key.size();
  size_t end = 0;
  auto name = read_json_string(message.substr(name_start), end);
  if (!name) return std::nullopt;
  // The string views point into `message`, so the message must outlive the returned request.
  PageRequest r{std::move(*name), message.substr(name_start + end), kind == 'B', {}, {}};
  if (kind == 'L') {
    // The first line break ends the other arguments, and the long text's key starts right after
    // it.
    const size_t line = r.args_text.find('\n');
    if (line == std::string_view::npos) return std::nullopt;
    const std::string_view after = r.args_text.substr(line + 1);
    auto long_key = read_json_string(after, end);
    if (!long_key || long_key->empty()) return std::nullopt;
    r.long_key = std::move(*long_key);
    r.long_text = after.substr(end);
    r.args_text = r.args_text.substr(0, line);
  }
  // Arguments with no text at all are read as an empty JSON object.
  if (r.args_text.empty()) r.args_text = "{}";
  return r;
}

}  // namespace nimbrel
