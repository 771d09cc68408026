#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

#include "lib/result.h"

namespace nimbrel {

inline constexpr std::string_view kWorkspaceUnavailable = "Could not prepare the sprite workspace.";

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

// Exit clean-up: waits for discarded folders, removes the folder, then its lock file; ignores failures.
void release_sprite_workspace();

// Puts `workspace` (none: unprepared) in place of this process's working folder and hands back
// the one it held, for callers that manage the folder themselves (the tests run the commands
// with and without one in one process).
std::optional<SpriteWorkspace> exchange_sprite_workspace(std::optional<SpriteWorkspace> workspace);

// The prepared workspace, or null when set-up could not prepare it.
const SpriteWorkspace* sprite_workspace();

// This process's working folder, or kWorkspaceUnavailable (without a diagnostic) when set-up
// could not prepare one. Every command that needs the folder asks here first.
Result<std::filesystem::path> workspace_dir();

// The real path of `path` when, symbolic links followed, it is a sprite's file ("{id}.png") right
// inside `folder`; none for anything else. The page may read its own sprites and nothing beside
// them: another copy's sprites, the lock files and WebKit's own files share the cache folder.
std::optional<std::filesystem::path> sprite_file_inside(const std::filesystem::path& path,
                                                        const std::filesystem::path& folder);

// The building blocks of set-up, for callers that manage their own root.
// Claims "{pid}" or "{pid}-{i}" (i = 1..99) in `root`, which must exist.
std::optional<SpriteWorkspace> claim_sprite_workspace(const std::filesystem::path& root, long pid);
// A fresh folder beside `folder`, claimed and locked like a working folder (so no other copy's
// clean-up takes it), in which new content for the working folder is put together.
std::optional<SpriteWorkspace> claim_staging_folder(const std::filesystem::path& folder);
// Puts the staged folder in the working folder's place with one rename; the old content then lies
// in the staged folder's place, for `discard_staged`.
Result<void> switch_in_staged(const SpriteWorkspace& staged, const std::filesystem::path& folder);
// Removes a staged folder and its lock file on a thread of its own: removing tens of thousands of
// files is nothing the user should wait for.
void discard_staged(SpriteWorkspace staged);
// Waits until every discarded folder is gone.
void wait_for_discarded_folders();
// Removes what dead processes left in `root`: folders whose lock file is free (removed while
// this process holds that lock), folders without a lock file and stray PNG files.
void remove_stale_workspaces(const std::filesystem::path& root, const std::filesystem::path& own_dir);

}  // namespace nimbrel
