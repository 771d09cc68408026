/*
 * Builds the JSON reply of the batch sprite commands by appending text. write_sprite_list supplies
 * the sprites, then the failed ids follow with their sentences; a failed result becomes the
 * command's error instead.
 */
#include "commands/sprites/sprite_report.h"

#include <nlohmann/json.hpp>

#include "lib/error_wording.h"

namespace nimbrel {

std::string map_sprite_write_error(const Failure& failure) {
  return log_error(kSpriteWriteFailed, failure.code ? failure.code.message() : failure.cause);
}

void write_failed_list(std::string& out, const std::vector<SpriteFailure>& failed) {
  out += "\"failed\":[";
  for (size_t i = 0; i < failed.size(); ++i) {
    if (i) out += ',';
    out += "{\"id\":" + std::to_string(failed[i].id) + ",\"error\":";
    // The sentence goes through nlohmann::json so quotes and control bytes are escaped, and
    // invalid UTF-8 is replaced instead of throwing; a record without a sentence gives null.
    out += failed[i].error ? nlohmann::json(*failed[i].error).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                           : "null";
    out += '}';
  }
  out += ']';
}

CommandReply reply_sprite_report(const Result<SpriteReport>& report) {
  if (!report.ok()) return CommandReply::error(report.error());
  std::string out;
  out.reserve(128);
  out += "{\"sprites\":";
  write_sprite_list(out, report.value().sprites);
  out += ',';
  write_failed_list(out, report.value().failed);
  out += '}';
  return CommandReply::json(std::move(out));
}

}  // namespace nimbrel
