/*
 * Helpers shared by the project tests: running a shell command and keeping its output, reading and
 * writing whole files, and a gtest global environment that gives each test process its own
 * temporary root. Within that root the environment sets up the sprite workspace cache, and scratch
 * folders for single tests go beside it. work_dir, clear_work_dir and scratch depend on that
 * environment's SetUp having run, and its TearDown releases the workspace before deleting the
 * root.
 */
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "commands/sprites/sprite_workspace.h"
#include "support/png_bytes.h"

namespace nimbrel {

// Returns whatever the command printed; if the command ends with a nonzero status, the text is
// prefixed with that status.
inline std::string run_command(const std::string& command) {
  std::string out;
  // stderr is joined to the pipe, so a failing tool's messages end up in the returned text.
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  const int status = ::pclose(pipe);
  // The status is the raw value pclose returns; any nonzero value adds "exit N: ", so output
  // compared against an expected text fails visibly.
  return status == 0 ? out : "exit " + std::to_string(status) + ": " + out;
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream truncates any old content and is closed at the end of the statement;
  // binary mode keeps the bytes as given.
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  // Reads the whole file byte for byte.
  return all.str();
}

using test_support::png_of;

// Each test process gets a cache folder of its own with a claimed working folder in it.
class WorkspaceEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "nimbrel-project-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    // The cache lies inside the root, so removing the root in TearDown also removes the workspace.
    setup_sprite_workspace(root_ / "cache");
  }
  void TearDown() override {
    // The workspace is released before its folders are deleted.
    release_sprite_workspace();
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::filesystem::remove_all(root_, ec);
  }
  static const std::filesystem::path& root() { return root_; }

 private:
  // Static so that free helpers such as scratch can reach the root without holding the environment
  // object.
  static inline std::filesystem::path root_;
};

// Dereferences the workspace that SetUp created, so this helper is only valid after SetUp.
inline const std::filesystem::path& work_dir() { return sprite_workspace()->dir; }

inline void clear_work_dir() {
  // Empties the working folder but keeps the folder itself.
  for (const auto& entry : std::filesystem::directory_iterator(work_dir())) std::filesystem::remove_all(entry.path());
}

// A fresh folder for the files of one test.
inline std::filesystem::path scratch(const std::string& name) {
  // Removing and then recreating the folder makes every call start empty, even when a name is used
  // again in the same process.
  const auto dir = WorkspaceEnvironment::root() / "scratch" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace nimbrel
