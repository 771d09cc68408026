#pragma once
#include <string>
#include <utility>

namespace nimbrel {

// The one answer of a command: a JSON text for the page's promise to resolve with, or the
// error text that rejects it. A rejection may carry data beside its sentence, for a page that acts
// on what the sentence names (the sprites a save found damaged).
struct CommandReply {
  bool ok = true;
  std::string value;   // JSON text when ok, otherwise the error text
  std::string detail;  // a JSON object beside the error text, or empty
  // `value` is a text the page's promise resolves with as it is: large texts (a project's
  // document) then cross the channel without being escaped and parsed once more.
  bool plain_text = false;

  static CommandReply null() { return {true, "null", {}}; }
  static CommandReply json(std::string json_text) { return {true, std::move(json_text), {}}; }
  static CommandReply text(const std::string& s);  // a JSON string
  static CommandReply unescaped_text(std::string s) { return {true, std::move(s), {}, true}; }
  static CommandReply error(std::string message, std::string detail_json = {}) {
    return {false, std::move(message), std::move(detail_json)};
  }
};

}  // namespace nimbrel
