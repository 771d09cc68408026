// The working folder's claim, clean-up and release, with real processes where ownership matters.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <gtest/gtest.h>

#include "lib/remove_tree.h"
#include "commands/sprites/sprite_workspace.h"
#include "temp_folder.h"

namespace nimbrel {
namespace {
namespace fs = std::filesystem;

// Re-run of this test binary as a workspace owner: sets up under $NIMBREL_CHILD_CACHE, prints
// its folder, waits for its standard input to close, then releases and exits.
const int kChildMode = [] {
  // Runs during static initialization, before the test runner starts, so a re-executed child never
  // runs any test. Without the variable it yields 0 and the binary runs its tests as usual.
  const char* cache = std::getenv("NIMBREL_CHILD_CACHE");
  if (!cache) return 0;
  setup_sprite_workspace(cache);
  // An empty line is printed when setup fails, so the parent's read still ends and it gets an
  // empty dir.
  std::cout << (sprite_workspace() ? sprite_workspace()->dir.string() : "") << std::endl;
  char c;
  // Blocks until every write end of the pipe is closed, which keeps the workspace claimed for as
  // long as the parent wants.
  while (::read(STDIN_FILENO, &c, 1) > 0) {
  }
  release_sprite_workspace();
  // _Exit skips static destructors and atexit handlers, so the child ends right after its release.
  std::_Exit(0);
}();

// Parent-side handle for one owner process. Construction forks and execs this binary, then blocks
// until the child reports its folder.
struct Owner {
  pid_t pid = -1;
  int to_child = -1;
  fs::path dir;

  explicit Owner(const fs::path& cache) {
    int in[2], out[2];
    // O_CLOEXEC matters when several Owners live at once. Without it, a later child would inherit
    // an earlier child's stdin write end, and closing to_child would never deliver end of file.
    // dup2 clears the flag on the stdin and stdout copies only.
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    pid = ::fork();
    if (pid == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      ::close(in[1]);
      ::close(out[0]);
      ::setenv("NIMBREL_CHILD_CACHE", cache.c_str(), 1);
      ::execl("/proc/self/exe", "workspace-owner", static_cast<char*>(nullptr));
      // Reached only if execl fails. 127 is the usual status for a command that could not be run.
      std::_Exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // Kept open on purpose, because closing it is the child's signal to release and exit.
    to_child = in[1];
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    // The folder path the child printed, without its newline. It stays empty if the child wrote
    // nothing before closing.
    dir = line;
  }
  // Closing stdin lets the child release its workspace itself. waitpid makes sure that release has
  // finished before any assertion runs.
  void exit_normally() {
    ::close(to_child);
    ::waitpid(pid, nullptr, 0);
  }
  // SIGKILL gives the child no chance to release, so folder and lock file stay behind as after a
  // crash. Its flock goes away when the kernel closes its descriptors.
  void kill_hard() {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(to_child);
  }
};

TEST(SpriteWorkspace, RunningProcessesGetTheirOwnFoldersAndAKilledOnesIsRemovedAtTheNextStart) {
  TempFolder cache;
  const fs::path root = cache / "sprite-workspace";
  // Both owners claim under the same cache at once, and each folder is named after its owner's
  // pid.
  Owner first(cache.path()), second(cache.path());
  ASSERT_EQ(first.dir, root / std::to_string(first.pid));
  ASSERT_EQ(second.dir, root / std::to_string(second.pid));
  EXPECT_TRUE(fs::is_directory(first.dir));
  EXPECT_TRUE(fs::exists(root / (std::to_string(first.pid) + ".lock")));
  write_file(first.dir / "0.png", "left behind");

  first.kill_hard();
  EXPECT_TRUE(fs::exists(first.dir)) << "a killed process leaves its folder until the next start";
  // Starting an owner sweeps folders whose lock no process holds. The killed first owner no longer
  // holds its lock.
  Owner third(cache.path());
  EXPECT_FALSE(fs::exists(first.dir));
  EXPECT_FALSE(fs::exists(root / (std::to_string(first.pid) + ".lock")));
  EXPECT_TRUE(fs::is_directory(second.dir)) << "a folder whose owner runs stays";

  second.exit_normally();
  EXPECT_FALSE(fs::exists(second.dir));
  EXPECT_FALSE(fs::exists(root / (std::to_string(second.pid) + ".lock")));
  third.exit_normally();
  // Normal release removes both folder and lock file, so after both owners leave the root is
  // empty.
  EXPECT_TRUE(fs::is_empty(root));
}

TEST(SpriteWorkspace, ANameWhoseLockIsHeldIsPassedForTheNextTry) {
  TempFolder root;
  // This process holds the flock on 4242.lock, standing in for a live owner that has the same pid
  // as the one requested.
  const int held = ::open((root / "4242.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  fs::create_directory(root / "4242");
  write_file(root / "4242" / "1.png", "owned by the live holder");

  // The claim for pid 4242 finds that lock busy and moves on to the suffix "-1", giving 4242-1 and
  // 4242-1.lock.
  auto claimed = claim_sprite_workspace(root.path(), 4242);
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->dir, root / "4242-1");
  EXPECT_EQ(claimed->lock_path, root / "4242-1.lock");
  EXPECT_TRUE(fs::is_empty(claimed->dir));
  EXPECT_TRUE(fs::exists(root / "4242" / "1.png"));
  EXPECT_TRUE(::fcntl(claimed->lock_fd, F_GETFD) & FD_CLOEXEC) << "a started browser must not inherit the lock";
  // A fresh open gets its own open file description, so its flock conflicts with the claim's lock
  // even inside this process. A nonzero result means the claim holds the lock.
  EXPECT_NE(::flock(::open(claimed->lock_path.c_str(), O_RDWR), LOCK_EX | LOCK_NB), 0);
  ::close(claimed->lock_fd);
  ::close(held);
}

TEST(SpriteWorkspace, CleanUpRemovesOnlyWhatDeadProcessesLeft) {
  TempFolder root, outside;
  write_file(outside / "keep.png", "must survive");
  auto make_folder = [&](const std::string& name) {
    fs::create_directory(root / name);
    write_file(root / name / "0.png", "x");
  };
  make_folder("100");  // its owner died: lock file free
  write_file(root / "100.lock", "");
  // A link inside a dead folder that points outside checks that removal deletes the link and not
  // its target.
  fs::create_directory_symlink(outside.path(), root / "100" / "escape");
  make_folder("200");  // its owner runs
  write_file(root / "200.lock", "");
  const int live = ::open((root / "200.lock").c_str(), O_RDWR);
  ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);
  make_folder("300");  // no lock file at all
  make_folder("own");
  write_file(root / "x.png", "stray");
  write_file(root / "x.txt", "stays");
  write_file(root / "500.lock", "");  // lock file whose folder is gone
  write_file(root / ".lock", "");
  fs::create_directory_symlink(outside.path(), root / "link");
  fs::create_directory_symlink(outside.path(), root / "link.png");

  // The second argument is the caller's own folder, which is spared even though no "own.lock"
  // exists.
  remove_stale_workspaces(root.path(), root / "own");

  EXPECT_FALSE(fs::exists(root / "100"));
  EXPECT_FALSE(fs::exists(root / "100.lock"));
  EXPECT_TRUE(fs::exists(root / "200" / "0.png"));
  EXPECT_TRUE(fs::exists(root / "200.lock"));
  EXPECT_FALSE(fs::exists(root / "300"));
  EXPECT_TRUE(fs::exists(root / "own" / "0.png"));
  // Loose .png entries at the root are removed, while other names such as x.txt stay.
  EXPECT_FALSE(fs::exists(root / "x.png"));
  EXPECT_TRUE(fs::exists(root / "x.txt"));
  // Lock files without a folder, including one named only ".lock", are left alone.
  EXPECT_TRUE(fs::exists(root / "500.lock"));
  EXPECT_TRUE(fs::exists(root / ".lock"));
  EXPECT_TRUE(fs::is_symlink(root / "link"));
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(root / "link.png"))) << "a link named like a PNG goes, itself only";
  EXPECT_TRUE(fs::exists(outside / "keep.png")) << "removal must never follow a link out of the root";
  ::close(live);
}

TEST(SpriteWorkspace, RemoveTreeTakesLinksNotTheirTargets) {
  TempFolder root, outside;
  write_file(outside / "keep", "x");
  fs::create_directories(root / "a" / "b" / "c");
  write_file(root / "a" / "b" / "c" / "f", "x");
  fs::create_symlink(outside.path(), root / "a" / "b" / "to-outside");
  fs::create_symlink(outside / "keep", root / "a" / "file-link");

  EXPECT_TRUE(remove_tree(root / "a").ok());
  EXPECT_FALSE(fs::exists(root / "a"));
  EXPECT_TRUE(fs::exists(outside / "keep"));
  // A second call on the now-missing path reports a failure with no_such_file_or_directory instead
  // of success.
  const auto again = remove_tree(root / "a");
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.failure().code, std::errc::no_such_file_or_directory);
}

TEST(SpriteWorkspace, AnUnusableCacheFolderLeavesTheWorkspaceAbsent) {
  TempFolder cache;
  write_file(cache / "not-a-folder", "");
  testing::internal::CaptureStderr();
  // A regular file where the cache folder should be makes workspace creation fail.
  setup_sprite_workspace(cache / "not-a-folder");
  const auto log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(sprite_workspace(), nullptr);
  EXPECT_NE(log.find("sprite workspace unavailable: Could not prepare the sprite workspace."), std::string::npos) << log;
  // Once the workspace is absent, workspace_dir returns the same message as an error.
  auto dir = workspace_dir();
  ASSERT_FALSE(dir.ok());
  EXPECT_EQ(dir.error(), "Could not prepare the sprite workspace.");
}

TEST(SpriteWorkspace, OnlyTheSpriteFilesOfTheOwnFolderAreOffered) {
  TempFolder folder;
  const fs::path cache = fs::canonical(folder.path());  // the paths offered are real paths
  const fs::path root = cache / "sprite-workspace";
  const fs::path own = root / "4242", other = root / "4343";
  for (const auto& dir : {own / "sub", other, cache / "webkit"}) fs::create_directories(dir);
  for (const auto& file : {own / "0.png", own / "12.png", own / "007.png", own / "sub" / "1.png", own / "notes.txt",
                           own / "3.png.4242.tmp", other / "0.png", root / "4242.lock", cache / "webkit" / "hsts-storage.sqlite"})
    write_file(file, "x");
  // A link in the own folder pointing to another owner's file resolves outside and must be
  // refused.
  fs::create_symlink(other / "0.png", own / "5.png");
  fs::create_symlink(own / "12.png", cache / "to-own.png");
  // cache-link points back at the cache, so paths through it reach the own folder by another
  // route.
  fs::create_symlink(cache, cache / "cache-link");

  // Each pair is a candidate path and the expected answer. The answer is the resolved real path
  // when the candidate resolves to a .png file directly inside the own folder, otherwise nullopt.
  const std::pair<fs::path, std::optional<fs::path>> cases[] = {
      {own / "0.png", own / "0.png"},
      {own / "007.png", own / "007.png"},
      {cache / "cache-link" / "sprite-workspace" / "4242" / "12.png", own / "12.png"},
      {cache / "to-own.png", own / "12.png"},
      {other / "0.png", std::nullopt},
      {root / "4242.lock", std::nullopt},
      {cache / "webkit" / "hsts-storage.sqlite", std::nullopt},
      {own / "5.png", std::nullopt},
      {own / "sub" / "1.png", std::nullopt},
      {own / "notes.txt", std::nullopt},
      {own / "3.png.4242.tmp", std::nullopt},
      {own / ".." / "4343" / "0.png", std::nullopt},
      {own / "missing.png", std::nullopt},
      {own, std::nullopt},
  };
  // Every case is checked with the own folder named directly and through cache-link, so naming it
  // via a link must not change any answer.
  for (const auto& named : {own, cache / "cache-link" / "sprite-workspace" / "4242"})
    for (const auto& [path, expected] : cases) EXPECT_EQ(sprite_file_inside(path, named), expected) << path << " in " << named;
  // A named folder that does not exist yields nullopt even for a file that does.
  EXPECT_EQ(sprite_file_inside(own / "0.png", root / "gone"), std::nullopt);
}

}  // namespace
}  // namespace nimbrel
