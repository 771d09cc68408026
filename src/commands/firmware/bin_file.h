#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "lib/result.h"

namespace nimbrel {

// The 8 MiB of a firmware image file. The size is taken from the file's metadata before anything
// is read, so a file of any other size (or a pipe or device, which has none) is never read.
// Where no regular file is found at the path the failure's code is no_such_file_or_directory,
// whatever the system answered (its words are in the cause): the status tells that case apart.
Result<std::vector<uint8_t>> read_bin_file(const std::filesystem::path& path);

}  // namespace nimbrel
