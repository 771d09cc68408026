// Saving is atomic: a saver killed at any moment leaves the old file or the whole new one.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "commands/project/project_file.h"
#include "zip/zip_reader.h"
#include "project_fixture.h"

namespace nimbrel {
namespace {
namespace fs = std::filesystem;

// Enough sprites that writing them is most of a save, few enough that several saves complete in a
// kill's delay window: kills then land in every phase of a save, renames included, rather than
// mostly in the first save, and each saver starts quickly.
constexpr int kSprites = 300;

// Re-run of this test binary as a saver: prepares a working folder of sprites under
// $NIMBREL_SAVER_CACHE, says "ready", then saves to $NIMBREL_SAVER_TARGET over and over until killed.
const int kSaverMode = [] {
  const char* target = std::getenv("NIMBREL_SAVER_TARGET");
  if (!target) return 0;
  setup_sprite_workspace(std::getenv("NIMBREL_SAVER_CACHE"));
  const std::string sprite = png_of(64, 64, std::string(2000, 's'));
  for (int id = 0; id < kSprites; ++id) write_file(sprite_workspace()->dir / (std::to_string(id) + ".png"), sprite);
  std::cout << "ready" << std::endl;
  for (int generation = 0;; ++generation) save_project(target, "{\"generation\":" + std::to_string(generation) + "}");
}();

pid_t start_saver(const fs::path& cache, const fs::path& target) {
  int ready[2];
  EXPECT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(ready[1], STDOUT_FILENO);
    ::setenv("NIMBREL_SAVER_CACHE", cache.c_str(), 1);
    ::setenv("NIMBREL_SAVER_TARGET", target.c_str(), 1);
    ::execl("/proc/self/exe", "project-saver", static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  ::close(ready[1]);
  char c;
  while (::read(ready[0], &c, 1) == 1 && c != '\n') {
  }
  ::close(ready[0]);
  return pid;
}

// Empty when the file is a whole project of the saver's sprites, else what is wrong.
std::string whole_project(const fs::path& path) {
  const auto opened = ZipReader::open(path);
  if (!opened.ok()) return "does not open: " + opened.failure().cause;
  const auto& zip = opened.value();
  if (zip->entries().size() != kSprites + 1) return "holds " + std::to_string(zip->entries().size()) + " entries";
  std::vector<unsigned char> data;
  for (const auto& entry : zip->entries())
    if (auto read = zip->read(entry, data, 1 << 20); !read.ok()) return "entry " + entry.name + ": " + read.failure().cause;
  const auto loaded = load_project(path.string());
  if (!loaded.ok || loaded.value.find("generation") == std::string::npos) return "document: " + loaded.value;
  return "";
}

TEST(SaveCrashSafety, AKilledSaverLeavesTheOldFileOrTheWholeNewOne) {
  const auto dir = scratch("crash");
  const auto cache = scratch("crash-cache");
  const auto target = dir / "roster.nmbr";
  std::random_device seed_source;
  const unsigned seed = seed_source();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_us(0, 150'000);
  std::string previous;
  int replaced = 0;
  for (int kill = 0; kill < 100; ++kill) {
    const pid_t saver = start_saver(cache, target);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(saver, SIGKILL);
    ::waitpid(saver, nullptr, 0);
    if (!fs::exists(target)) {
      ASSERT_TRUE(previous.empty()) << "the target vanished (seed " << seed << ")";
      continue;
    }
    const std::string now = read_file(target);
    if (now == previous) continue;
    ASSERT_EQ(whole_project(target), "") << "after kill " << kill << " (seed " << seed << ")";
    previous = now;
    ++replaced;
  }
  RecordProperty("replaced", replaced);
  EXPECT_GT(replaced, 0) << "no save ever completed; the kills came too early to test anything";

  testing::internal::CaptureStderr();
  ASSERT_TRUE(save_project(target.string(), "{}").ok);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
      << "temporary files of killed savers are gone after the next save";
}

}  // namespace
}  // namespace nimbrel
