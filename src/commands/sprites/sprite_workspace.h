#pragma once
#include <filesystem>

namespace nimbrel {

// The per-process sprite working folder, claimed and locked at start-up.
struct SpriteWorkspace {
  std::filesystem::path dir;
  std::filesystem::path lock_path;
  int lock_fd = -1;  // held open and exclusively locked for the life of the process
};

// Set-up hook: claims and locks this process's folder under `app_cache_dir`/"sprite-workspace" and
// removes folders left by dead processes. Never fails: on trouble it logs and leaves the
// workspace absent.
void setup_sprite_workspace(const std::filesystem::path& app_cache_dir);

// Exit clean-up: removes the folder, then its lock file; ignores failures.
void release_sprite_workspace();

// The prepared workspace, or null when set-up could not prepare it.
const SpriteWorkspace* sprite_workspace();

}  // namespace nimbrel
