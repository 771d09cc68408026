#pragma once
#include <string>

#include "lib/command_reply.h"

namespace nimbrel {

inline constexpr std::string_view kSecretUnreadable = "Could not read your Author ID from the keyring.";
inline constexpr std::string_view kSecretNotStored = "Could not store your Author ID in the keyring.";

// The private author id kept in the Secret Service: its text, or null when none is stored. A
// keyring that is locked or cannot be reached rejects, so that the page can tell "none yet"
// (make a new id) from "not reachable now" (keep the one it has).
CommandReply read_author_secret();

// Stores `secret_hex` (32 lowercase hex characters) in the default collection, replacing the
// stored one; the text is wiped afterwards.
CommandReply store_author_secret(std::string& secret_hex);

}  // namespace nimbrel
