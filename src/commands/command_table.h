#pragma once
#include <span>

#include "lib/dispatcher.h"

namespace nimbrel {

// The program's commands, each name listed once.
std::span<const CommandSpec> command_table();

// The program's command handler: runs the command named by the invocation and answers through
// `respond` exactly once; false, without answering, when the name matches no command.
bool dispatch_command(const Invocation& invocation, const Responder& respond);

}  // namespace nimbrel
