#pragma once
#include <filesystem>
#include <system_error>

namespace nimbrel {

// Removes a file, or a folder with everything inside it, without ever following a symbolic link:
// a link is removed itself, never what it points at. Returns the first error (a missing path
// gives no_such_file_or_directory).
std::error_code remove_tree(const std::filesystem::path& path);

}  // namespace nimbrel
