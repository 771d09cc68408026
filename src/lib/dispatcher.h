#pragma once
#include <functional>
#include <span>
#include <string_view>

#include "lib/command_args.h"
#include "lib/command_reply.h"

namespace nimbrel {

// One request of the page naming a program command, as the shell hands it over.
struct Invocation {
  std::string_view name;
  std::string_view args_json;  // the arguments object as JSON text
  bool bytes_payload = false;  // the page sent raw bytes instead of an object
  // A long text argument that the page sent apart from the JSON text, as it is: its key (empty
  // when there is none) and the text.
  std::string_view long_key = {};
  std::string_view long_text = {};
};

using Responder = std::function<void(const CommandReply&)>;

// A command: its name and the adapter that reads its arguments and runs its body.
struct CommandSpec {
  std::string_view name;
  CommandReply (*run)(const ArgReader& args);
};

// Runs the command of `table` named by the invocation and answers through `respond` exactly
// once. Returns false, without answering, when the name matches no command.
bool dispatch_with(std::span<const CommandSpec> table, const Invocation& invocation, const Responder& respond);

}  // namespace nimbrel
