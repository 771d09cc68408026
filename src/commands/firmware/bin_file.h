#pragma once
#include <cstdint>
#include <filesystem>
#include <variant>
#include <vector>

namespace nimbrel {

enum class BinFileProblem : uint8_t {
  missing,     // no regular file at the path, or its metadata cannot be read
  wrong_size,  // not exactly 8 MiB; nothing was read
  unreadable,  // opening or reading failed, or the file changed size while read
};

// The 8 MiB of a firmware image file. The size is taken from the file's metadata before anything
// is read, so a file of any other size (or a pipe or device, which has none) is never read.
std::variant<std::vector<uint8_t>, BinFileProblem> read_bin_file(const std::filesystem::path& path);

}  // namespace nimbrel
