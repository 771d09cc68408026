#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "commands/sprites/sprite_listing.h"
#include "lib/command_reply.h"
#include "lib/result.h"

namespace nimbrel {

// Writes a placeholder for every missing id from 0 to `top`, or to the highest id present when
// that is larger, never past the pool ceiling. Returns the ids that could not be written; the ids
// that were go to `written`, when given, in ascending order.
Result<std::vector<SpriteFailure>> ensure_sprite_slots(const std::filesystem::path& folder, uint32_t top,
                                                       std::vector<uint32_t>* written = nullptr);

// ensure_sprite_slots, with the first failed id worded as the command's sentence.
Result<void> fill_sprite_slots(const std::filesystem::path& folder, uint32_t top, std::vector<uint32_t>* written = nullptr);

// The reply of a command that changed the working folder: the slots filled up to `top`, then the
// sprite list.
CommandReply fill_and_reply_sprite_list(const std::filesystem::path& folder, uint32_t top = 0);

}  // namespace nimbrel
