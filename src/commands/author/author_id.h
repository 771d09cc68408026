#pragma once
#include <string>

#include "lib/command_reply.h"

namespace nimbrel {

// The public id of a private author id (32 lowercase hex characters): the Ed25519 public key of
// the seed derived from it, as 64 lowercase hex characters.
CommandReply author_public_id(const std::string& secret_hex);

// True for exactly 32 characters of "0"-"9" and "a"-"f".
bool is_author_secret(const std::string& text);

inline constexpr std::string_view kBadAuthorSecret = "author secret must be 32 lowercase hex characters";

}  // namespace nimbrel
