#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "lib/command_reply.h"

namespace nimbrel {

// Empties the working folder and fills it with the sprites of the project at `nmbr_path` (none
// for a new project) and placeholders up to `base_count` - 1. The project's sprites are read,
// unsealed and checked before the folder is touched, so a damaged file changes nothing.
CommandReply init_sprite_workspace(const std::optional<std::string>& nmbr_path, uint32_t base_count);

}  // namespace nimbrel
