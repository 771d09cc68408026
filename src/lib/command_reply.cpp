/*
 * Wraps a string as a JSON string reply, replacing invalid UTF-8 instead of throwing.
 */
#include "lib/command_reply.h"

#include <nlohmann/json.hpp>

namespace nimbrel {

CommandReply CommandReply::text(const std::string& s) {
  return {true, nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), {}};
}

}  // namespace nimbrel
