#pragma once
#include <filesystem>

#include "lib/result.h"

namespace nimbrel {

// Removes a file, or a folder with everything inside it, without ever following a symbolic link:
// a link is removed itself, never what it points at. Fails with the first error, after trying
// everything else (a missing path fails with no_such_file_or_directory).
Result<void> remove_tree(const std::filesystem::path& path);

}  // namespace nimbrel
