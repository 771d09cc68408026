/*
 * Finds a command by exact name, parses its arguments unless the request carried raw bytes, runs
 * it, and turns an argument-reading failure into the standard invalid-args rejection.
 */
#include "lib/dispatcher.h"

#include <algorithm>

namespace nimbrel {

bool dispatch_with(std::span<const CommandSpec> table, const Invocation& invocation, const Responder& respond) {
  const auto it = std::find_if(table.begin(), table.end(),
                               [&](const CommandSpec& c) { return c.name == invocation.name; });
  if (it == table.end()) return false;

  RequestArgs args;
  // With a bytes payload, args keeps no object, so every key the command reads fails with the
  // bytes-payload message.
  if (!invocation.bytes_payload) args = parse_request_args(invocation.args_json, invocation.long_key, invocation.long_text);
  const ArgReader reader(invocation.name, args);
  CommandReply reply;
  try {
    reply = it->run(reader);
  } catch (const InvalidArgument& e) {
    reply = CommandReply::error(invalid_args_sentence(e.key, invocation.name, e.what()));
  }
  respond(reply);
  return true;
}

}  // namespace nimbrel
