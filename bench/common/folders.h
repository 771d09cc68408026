// Folder helpers shared by the benchmark programs.
#pragma once
#include <filesystem>

namespace nimbrel::bench {

// Removes what `dir` holds and keeps the folder, so each round starts from the same state.
inline void empty_folder(const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(entry.path());
}

}  // namespace nimbrel::bench
