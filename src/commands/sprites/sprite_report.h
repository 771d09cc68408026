#pragma once
#include <string>
#include <vector>

#include "commands/sprites/sprite_listing.h"
#include "image/rgba_image.h"
#include "lib/command_reply.h"
#include "lib/result.h"

namespace nimbrel {

inline constexpr std::string_view kSpriteWriteFailed = "Could not write the sprite.";

// The reply of the batch sprite commands: the whole sprite list after the operation and the ids
// that failed, in the order they failed.
struct SpriteReport {
  std::vector<SpriteInfo> sprites;
  std::vector<SpriteFailure> failed;
};

// Logs the cause of a failed sprite write under kSpriteWriteFailed and returns that sentence.
std::string map_sprite_write_error(const Failure& failure);

// Appends `"failed":[{"id":9,"error":"Access was denied."},...]`.
void write_failed_list(std::string& out, const std::vector<SpriteFailure>& failed);

// `{"sprites":[...],"failed":[...]}`, or the rejection.
CommandReply reply_sprite_report(const Result<SpriteReport>& report);

}  // namespace nimbrel
