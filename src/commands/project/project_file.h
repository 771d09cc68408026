#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "lib/command_reply.h"

namespace nimbrel {

inline constexpr std::string_view kSaveFailed = "Could not save the project file.";
inline constexpr std::string_view kProjectUnreadable = "Could not read the project file.";
inline constexpr std::string_view kNotAProject = "That file is not a valid Nimbrel project.";

// The largest entry a project reader inflates; a header that promises more is refused.
inline constexpr uint64_t kProjectEntryLimit = 256ull << 20;

// Writes the document and every sprite of the working folder, sealed, into a fresh temporary file
// beside `path`, flushes it and renames it over `path`: the target is the old file or the whole
// new one, never anything between.
CommandReply save_project(const std::string& path, const std::string& project_json);

// The document's JSON text as it was saved.
CommandReply load_project(const std::string& path);

}  // namespace nimbrel
