#include "lib/command_args.h"

#include <algorithm>

#include <simdjson.h>

#include "lib/utf8.h"

namespace nimbrel {

using nlohmann::json;

namespace {

constexpr size_t kU32ReserveCap = 262'144;
constexpr size_t kSpriteCopyReserveCap = 131'072;

std::string describe(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case json::value_t::string: return "string " + v.dump();
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "value";
  }
}

// `expected_integer`: an integer of the wrong range is a wrong value, not a wrong kind.
std::string invalid(const json& v, std::string_view expected, bool expected_integer = false) {
  const bool wrong_kind = !expected_integer || !(v.is_number_integer() || v.is_number_unsigned());
  return std::string(wrong_kind ? "invalid type: " : "invalid value: ") + describe(v) + ", expected " + std::string(expected);
}

// A u32 as the page may send it: only whole numbers from 0 to 4294967295. "-0" is 0 whichever
// parser read it (the plain one keeps it signed, the fast one cannot tell it from 0).
std::optional<uint32_t> as_u32(const json& v) {
  if (v.is_number_unsigned()) {
    const auto n = v.get<uint64_t>();
    if (n <= UINT32_MAX) return static_cast<uint32_t>(n);
  } else if (v.is_number_integer() && v.get<int64_t>() == 0) {
    return 0;
  }
  return std::nullopt;
}

uint32_t element_u32(const json& v) {
  if (auto n = as_u32(v)) return *n;
  throw std::invalid_argument(invalid(v, "u32", true));
}

}  // namespace

std::string invalid_args_sentence(std::string_view key, std::string_view command, std::string_view cause) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(cause);
}

namespace {

// Deeper arguments than any command takes are refused whole: every walk of them (the conversion
// below, a copy, an event's payload written out) recurses once per level.
constexpr int kMaxDepth = 128;

// Raised where the arguments nest deeper than kMaxDepth.
struct TooDeep {};

// One parsed value of the page's text as the readers take it, with the repeated keys of nested
// objects noted under the argument they belong to, as the parse below notes them.
json from_dom(simdjson::dom::element element, const std::string* top_key, std::set<std::string>& duplicated, int depth) {
  switch (element.type()) {
    case simdjson::dom::element_type::OBJECT: {
      if (depth > kMaxDepth) throw TooDeep{};
      json object = json::object();
      std::set<std::string_view> seen;
      const simdjson::dom::object fields(element);
      for (const auto field : fields) {
        const std::string key(field.key);
        if (!seen.insert(field.key).second && top_key) duplicated.insert(*top_key);
        // A repeated key keeps its last value, as a plain parse does.
        object[key] = from_dom(field.value, top_key ? top_key : &key, duplicated, depth + 1);
      }
      return object;
    }
    case simdjson::dom::element_type::ARRAY: {
      if (depth > kMaxDepth) throw TooDeep{};
      json array = json::array();
      const simdjson::dom::array items(element);
      for (const auto item : items) array.push_back(from_dom(item, top_key, duplicated, depth + 1));
      return array;
    }
    case simdjson::dom::element_type::STRING: return std::string(std::string_view(element));
    // Whole numbers that are not negative are unsigned, as the readers expect of a plain parse.
    case simdjson::dom::element_type::INT64: {
      const auto n = int64_t(element);
      return n >= 0 ? json(static_cast<uint64_t>(n)) : json(n);
    }
    case simdjson::dom::element_type::UINT64: return uint64_t(element);
    case simdjson::dom::element_type::DOUBLE: return double(element);
    case simdjson::dom::element_type::BOOL: return bool(element);
    case simdjson::dom::element_type::NULL_VALUE: break;
  }
  return nullptr;
}

// The plain parse: slower by far on large texts, but it takes every text the page may send
// (integers beyond 64 bits); it decides wherever the fast parser declines.
RequestArgs parse_plainly(std::string_view json_text) {
  RequestArgs out;
  // One set of seen keys per open object; depth 1 is the arguments object itself.
  std::vector<std::set<std::string>> seen;
  std::string top_key;
  int open = 0;
  json::parser_callback_t track = [&](int depth, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        seen.emplace_back();
        [[fallthrough]];
      case json::parse_event_t::array_start:
        if (++open > kMaxDepth) throw TooDeep{};
        break;
      case json::parse_event_t::object_end:
        seen.pop_back();
        [[fallthrough]];
      case json::parse_event_t::array_end: --open; break;
      case json::parse_event_t::key: {
        const auto key = parsed.get<std::string>();
        if (depth == 1) top_key = key;
        if (!seen.empty() && !seen.back().insert(key).second && depth > 1) out.duplicated_keys_under.insert(top_key);
        break;
      }
      default: break;
    }
    return true;
  };
  json parsed = json::parse(json_text, track, false);
  out.object = parsed.is_discarded() ? json() : std::move(parsed);
  return out;
}

// The plain parser would end the text at a NUL and take what came before it; no JSON text holds
// one unescaped, whichever parser reads it.
bool readable_text(std::string_view text) {
  return text.find('\0') == std::string_view::npos && is_valid_utf8(text);
}

RequestArgs parse_arguments(std::string_view json_text) {
  RequestArgs out;
  if (!readable_text(json_text)) {
    out.object = json();
    return out;
  }
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  try {
    const auto error = parser.parse(json_text.data(), json_text.size()).get(root);
    if (error == simdjson::DEPTH_ERROR) throw TooDeep{};
    if (error != simdjson::SUCCESS) return parse_plainly(json_text);
    out.object = from_dom(root, nullptr, out.duplicated_keys_under, 1);
  } catch (const TooDeep&) {
    out = RequestArgs{json(), {}};
  }
  return out;
}

}  // namespace

RequestArgs parse_request_args(std::string_view json_text, std::string_view long_key, std::string_view long_text) {
  RequestArgs out = parse_arguments(json_text);
  if (long_key.empty() || !out.object || !out.object->is_object()) return out;
  // The text sent apart reads as it would inside the JSON text, where it could not be other
  // than UTF-8 (a NUL there is an escaped character like any other).
  if (!is_valid_utf8(long_text))
    out = RequestArgs{json(), {}};
  else
    (*out.object)[std::string(long_key)] = std::string(long_text);
  return out;
}

const json& ArgReader::required(const char* key) const {
  if (!args_.object)
    throw InvalidArgument(key, "command " + std::string(command_) + " expected a value for key " + key +
                                   " but the IPC call used a bytes payload");
  if (!args_.object->is_object() || !args_.object->contains(key))
    throw InvalidArgument(key, "command " + std::string(command_) + " missing required key " + key);
  return args_.object->at(key);
}

std::string ArgReader::text(const char* key) const {
  const json& v = required(key);
  if (!v.is_string()) throw InvalidArgument(key, invalid(v, "a string"));
  return v.get<std::string>();
}

uint32_t ArgReader::u32(const char* key) const {
  const json& v = required(key);
  if (auto n = as_u32(v)) return *n;
  throw InvalidArgument(key, invalid(v, "u32", true));
}

const json* ArgReader::present(const char* key) const {
  if (!args_.object)
    throw InvalidArgument(key, "command " + std::string(command_) + " expected a value for key " + key +
                                   " but the IPC call used a bytes payload");
  if (!args_.object->is_object() || !args_.object->contains(key)) return nullptr;
  const json& v = args_.object->at(key);
  return v.is_null() ? nullptr : &v;
}

std::optional<std::string> ArgReader::optional_text(const char* key) const {
  const json* v = present(key);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw InvalidArgument(key, invalid(*v, "a string"));
  return v->get<std::string>();
}

std::optional<uint32_t> ArgReader::optional_u32(const char* key) const {
  const json* v = present(key);
  if (!v) return std::nullopt;
  if (auto n = as_u32(*v)) return *n;
  throw InvalidArgument(key, invalid(*v, "u32", true));
}

const json* ArgReader::optional_value(const char* key) const { return present(key); }

std::vector<uint32_t> ArgReader::u32_list(const char* key) const {
  const json& v = required(key);
  if (!v.is_array()) throw InvalidArgument(key, invalid(v, "a sequence"));
  std::vector<uint32_t> out;
  out.reserve(std::min(v.size(), kU32ReserveCap));
  try {
    for (const json& e : v) out.push_back(element_u32(e));
  } catch (const std::invalid_argument& e) {
    throw InvalidArgument(key, e.what());
  }
  return out;
}

std::vector<SpriteCopy> ArgReader::sprite_copy_list(const char* key) const {
  const json& v = required(key);
  if (!v.is_array()) throw InvalidArgument(key, invalid(v, "a sequence"));
  if (args_.duplicated_keys_under.count(key)) throw InvalidArgument(key, "duplicate field in a sprite copy");
  std::vector<SpriteCopy> out;
  out.reserve(std::min(v.size(), kSpriteCopyReserveCap));
  try {
    for (const json& e : v) {
      if (e.is_object()) {
        for (const char* field : {"src", "dest"})
          if (!e.contains(field)) throw std::invalid_argument(std::string("missing field `") + field + "`");
        out.push_back({element_u32(e.at("src")), element_u32(e.at("dest"))});
      } else if (e.is_array()) {
        if (e.size() != 2)
          throw std::invalid_argument("invalid length " + std::to_string(e.size()) + ", expected a pair [src, dest]");
        out.push_back({element_u32(e[0]), element_u32(e[1])});
      } else {
        throw std::invalid_argument(invalid(e, "struct SpriteCopy"));
      }
    }
  } catch (const std::invalid_argument& e) {
    throw InvalidArgument(key, e.what());
  }
  return out;
}

}  // namespace nimbrel
