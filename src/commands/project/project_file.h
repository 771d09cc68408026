#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "lib/command_reply.h"

namespace nimbrel {

inline constexpr std::string_view kSaveFailed = "Could not save the project file.";
inline constexpr std::string_view kProjectUnreadable = "Could not read the project file.";
inline constexpr std::string_view kNotAProject = "That file is not a valid Nimbrel project.";

// What a project may hold, the same for saving and opening, so that every saved project opens
// again: the document at most 256 MiB, each sprite at most 64 MiB, all sprites at most 1 GiB.
inline constexpr uint64_t kProjectEntryLimit = 256ull << 20;
inline constexpr uint64_t kSpriteEntryLimit = 64ull << 20;
inline constexpr uint64_t kSpritesTotalLimit = 1ull << 30;

// Writes the document and every sprite of the working folder, sealed, into a fresh temporary file
// beside `path`, flushes it and renames it over `path`: the target is the old file or the whole
// new one, never anything between.
CommandReply save_project(const std::string& path, const std::string& project_json);

// The document's JSON text as it was saved.
CommandReply load_project(const std::string& path);

}  // namespace nimbrel
