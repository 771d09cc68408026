// The program's own commands: each name once, with the adapter that reads its arguments by key
// (in the order listed) and runs its body.
#include "lib/dispatcher.h"

namespace nimbrel {

std::span<const CommandSpec> command_table() { return {}; }

}  // namespace nimbrel
