#include "commands/sprites/sprite_workspace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lib/remove_tree.h"
#include "commands/sprites/sprite_names.h"
#include "lib/error_wording.h"
#include "lib/posix_file.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

std::optional<SpriteWorkspace> g_workspace;

bool exists_no_follow(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A lock taken on a file that was unlinked (or replaced) after we opened it guards nothing:
// another process could create and lock a fresh file of that name.
bool still_named(int fd, const fs::path& path) {
  struct stat held {}, named {};
  if (::fstat(fd, &held) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

std::optional<SpriteWorkspace> try_claim(const fs::path& root, const std::string& name) {
  const fs::path lock_path = root / (name + ".lock");
  // Close-on-exec: a browser that the opener starts must not inherit (and so keep) the lock.
  const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return std::nullopt;
  const fs::path dir = root / name;
  const bool claimed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && still_named(fd, lock_path) && [&] {
    const auto removed = remove_tree(dir);
    return (removed.ok() || removed.failure().code == std::errc::no_such_file_or_directory) &&
           ::mkdir(dir.c_str(), 0755) == 0;
  }();
  if (!claimed) {
    ::close(fd);
    return std::nullopt;
  }
  return SpriteWorkspace{dir, lock_path, fd};
}

bool has_png_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == "png";
}

void remove_if_owner_dead(const fs::path& root, const std::string& name, const fs::path& own_dir) {
  const std::string stem = name.substr(0, name.size() - 5);
  if (stem.empty()) return;
  const fs::path dir = root / stem;
  if (dir == own_dir || !exists_no_follow(dir)) return;
  const fs::path lock_path = root / name;
  const int fd = ::open(lock_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  // Remove while holding the lock, so that no new owner can claim the name half-way through.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && still_named(fd, lock_path)) {
    remove_tree(dir);
    ::unlink(lock_path.c_str());
  }
  ::close(fd);
}

void remove_stale_entry(const fs::path& root, const std::string& name, const fs::path& own_dir) {
  if (!is_valid_utf8(name)) return;
  if (name.size() >= 5 && name.ends_with(".lock")) return remove_if_owner_dead(root, name, own_dir);

  const fs::path path = root / name;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return;  // gone already, with the folder of its lock file
  if (S_ISDIR(st.st_mode)) {
    if (path == own_dir || exists_no_follow(root / (name + ".lock"))) return;
    remove_tree(path);
    return;
  }
  if (has_png_extension(name)) ::unlink(path.c_str());
}

}  // namespace

std::optional<SpriteWorkspace> claim_sprite_workspace(const fs::path& root, long pid) {
  for (int i = 0; i < 100; ++i) {
    const std::string name = i == 0 ? std::to_string(pid) : std::to_string(pid) + "-" + std::to_string(i);
    if (auto claimed = try_claim(root, name)) return claimed;
  }
  return std::nullopt;
}

void remove_stale_workspaces(const fs::path& root, const fs::path& own_dir) {
  DIR* listing = ::opendir(root.c_str());
  if (!listing) return;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(listing);
  for (const auto& name : names) remove_stale_entry(root, name, own_dir);
}

void setup_sprite_workspace(const fs::path& app_cache_dir) {
  const auto unavailable = [](std::string_view why) {
    write_diagnostic_line("sprite workspace unavailable: " + std::string(why));
  };
  if (app_cache_dir.empty()) {
    return unavailable(log_error(kWorkspaceUnavailable, "the cache folder could not be resolved"));
  }
  const fs::path root = app_cache_dir / "sprite-workspace";
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) return unavailable(map_io_error(kWorkspaceUnavailable, ec));

  auto claimed = claim_sprite_workspace(root, static_cast<long>(::getpid()));
  if (!claimed) return unavailable(kWorkspaceUnavailable);
  remove_stale_workspaces(root, claimed->dir);

  if (g_workspace) {
    ::close(claimed->lock_fd);
    return;
  }
  g_workspace = std::move(*claimed);
}

namespace {

// Never destroyed: a removal may still run while the process exits.
struct Discards {
  std::mutex mutex;
  std::condition_variable done;
  int running = 0;
};
Discards& discards() {
  static Discards* const state = new Discards;
  return *state;
}

}  // namespace

std::optional<SpriteWorkspace> claim_staging_folder(const fs::path& folder) {
  // A new name for every staging, so one still being removed never meets the next.
  static std::atomic<unsigned> serial{0};
  const std::string base = folder.filename().string() + ".next-";
  for (int tries = 0; tries < 100; ++tries)
    if (auto claimed = try_claim(folder.parent_path(), base + std::to_string(++serial))) return claimed;
  return std::nullopt;
}

Result<void> switch_in_staged(const SpriteWorkspace& staged, const fs::path& folder) {
  if (::renameat2(AT_FDCWD, staged.dir.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) == 0) return {};
  if (errno == ENOENT) {
    // No working folder to exchange with (removed from outside): the staged one takes its place.
    return ::rename(staged.dir.c_str(), folder.c_str()) == 0 ? Result<void>{} : os_failure(last_error());
  }
  if (errno != EINVAL && errno != ENOSYS) return os_failure(last_error());
  // A file system without exchange: three renames, the working folder missing for a moment.
  const fs::path old = staged.dir.string() + ".old";
  if (::rename(folder.c_str(), old.c_str()) != 0) return os_failure(last_error());
  if (::rename(staged.dir.c_str(), folder.c_str()) != 0) {
    const auto failure = os_failure(last_error());
    ::rename(old.c_str(), folder.c_str());
    return failure;
  }
  ::rename(old.c_str(), staged.dir.c_str());
  return {};
}

void discard_staged(SpriteWorkspace staged) {
  {
    std::lock_guard lock(discards().mutex);
    ++discards().running;
  }
  std::thread([staged = std::move(staged)] {
    remove_tree(staged.dir);
    ::unlink(staged.lock_path.c_str());
    ::close(staged.lock_fd);
    std::lock_guard lock(discards().mutex);
    --discards().running;
    discards().done.notify_all();
  }).detach();
}

void wait_for_discarded_folders() {
  std::unique_lock lock(discards().mutex);
  discards().done.wait(lock, [] { return discards().running == 0; });
}

void release_sprite_workspace() {
  // Removals still under way finish first, so that nothing is left behind for the next start.
  wait_for_discarded_folders();
  if (!g_workspace) return;
  remove_tree(g_workspace->dir);
  ::unlink(g_workspace->lock_path.c_str());
}

std::optional<SpriteWorkspace> exchange_sprite_workspace(std::optional<SpriteWorkspace> workspace) {
  return std::exchange(g_workspace, std::move(workspace));
}

const SpriteWorkspace* sprite_workspace() { return g_workspace ? &*g_workspace : nullptr; }

Result<fs::path> workspace_dir() {
  if (!g_workspace) return Failure{std::string(kWorkspaceUnavailable)};
  return g_workspace->dir;
}

std::optional<fs::path> sprite_file_inside(const fs::path& path, const fs::path& folder) {
  std::error_code ec;
  const fs::path root = fs::canonical(folder, ec);
  if (ec) return std::nullopt;
  fs::path file = fs::canonical(path, ec);
  if (ec || file.parent_path() != root || !sprite_file_id(file.filename().string())) return std::nullopt;
  return file;
}

}  // namespace nimbrel
