#pragma once
#include <string>
#include <utility>

namespace nimbrel {

// The one answer of a command: a JSON text for the page's promise to resolve with, or the
// error text that rejects it.
struct CommandReply {
  bool ok = true;
  std::string value;  // JSON text when ok, otherwise the error text

  static CommandReply null() { return {true, "null"}; }
  static CommandReply json(std::string json_text) { return {true, std::move(json_text)}; }
  static CommandReply text(const std::string& s);  // a JSON string
  static CommandReply error(std::string message) { return {false, std::move(message)}; }
};

}  // namespace nimbrel
