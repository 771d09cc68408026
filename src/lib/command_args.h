#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace nimbrel {

// One sprite copied from another project under a new id.
struct SpriteCopy {
  uint32_t src = 0;
  uint32_t dest = 0;
};

// Thrown by ArgReader when an argument is missing or of the wrong kind; the dispatcher turns it
// into the channel's "invalid args" rejection before any command body runs.
struct InvalidArgument : std::runtime_error {
  std::string key;
  InvalidArgument(std::string key_, std::string cause) : std::runtime_error(std::move(cause)), key(std::move(key_)) {}
};

// The one wording of a request refused for its arguments, for program and framework commands:
// "invalid args `{key}` for command `{command}`: {cause}".
std::string invalid_args_sentence(std::string_view key, std::string_view command, std::string_view cause);

// The arguments of one request as the page sent them.
struct RequestArgs {
  std::optional<nlohmann::json> object;  // none when the request carried raw bytes
  std::set<std::string> duplicated_keys_under;  // top-level keys whose nested objects repeat a key
};

// Parses the page's argument text, remembering repeated keys inside nested objects
// (a plain parse would silently keep the last value). A long text that the page sent apart from
// the JSON text, as it is, joins the arguments under `long_key` (when they are an object).
RequestArgs parse_request_args(std::string_view json_text, std::string_view long_key = {},
                               std::string_view long_text = {});

// Reads a command's arguments by key, in the order the command asks for them.
class ArgReader {
 public:
  ArgReader(std::string_view command, const RequestArgs& args) : command_(command), args_(args) {}

  std::string text(const char* key) const;
  uint32_t u32(const char* key) const;
  std::optional<std::string> optional_text(const char* key) const;
  std::vector<uint32_t> u32_list(const char* key) const;
  std::vector<SpriteCopy> sprite_copy_list(const char* key) const;
  std::optional<uint32_t> optional_u32(const char* key) const;
  // The value under `key` as sent, of any kind, or null when there is none.
  const nlohmann::json* optional_value(const char* key) const;

 private:
  const nlohmann::json& required(const char* key) const;
  const nlohmann::json* present(const char* key) const;

  std::string_view command_;
  const RequestArgs& args_;
};

}  // namespace nimbrel
