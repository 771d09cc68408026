// Copying sprites out of a project file that save_project wrote (and that another ZIP tool then
// changed) into the working folder under new ids, through the dispatcher as the page calls it.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include <nlohmann/json.hpp>

#include "../project/project_fixture.h"
#include "commands/project/project_file.h"
#include "commands/command_table.h"
#include "support/dispatch.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Registers the workspace environment for every test in this binary. The pointer is kept only so
// that the call runs during static initialisation.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WorkspaceEnvironment);

using Sprite = std::tuple<uint32_t, uint32_t, uint32_t>;  // id, width, height
using Files = std::map<std::string, std::string>;

// The arguments are built by hand so that the mappings go in as raw JSON text in either element
// form; json(src).dump() quotes the path.
CommandReply import(const std::string& src, const std::string& mappings) {
  const std::string args = R"({"srcNmbrPath":)" + json(src).dump() + R"(,"mappings":)" + mappings + "}";
  return test_support::dispatch("import_sprites_from_nmbr", args);
}

// Turns the reply's array of sprite objects into (id, width, height) tuples that can be compared
// as a whole.
std::vector<Sprite> listed(const CommandReply& reply) {
  std::vector<Sprite> out;
  for (const auto& s : json::parse(reply.value)) out.emplace_back(s["id"], s["width"], s["height"]);
  return out;
}

// Reads every file in the working folder, keyed by file name, so a whole folder can be compared in
// one step.
Files work_files() {
  Files files;
  for (const auto& entry : fs::directory_iterator(work_dir())) files[entry.path().filename()] = read_file(entry.path());
  return files;
}

// Empties the folder first, so afterwards it holds exactly the given files.
void put_work_files(const Files& files) {
  clear_work_dir();
  for (const auto& [name, bytes] : files) write_file(work_dir() / name, bytes);
}

// A project file saved from a working folder holding `files`.
fs::path saved_project(const std::string& name, const Files& files) {
  // The project is saved from the working folder as it stands, which is why the folder is filled
  // first.
  put_work_files(files);
  const auto path = scratch(name) / "source.nmbr";
  const auto reply = save_project(path.string(), "{}");
  EXPECT_TRUE(reply.ok) << reply.value;
  return path;
}

fs::path edited_project(const fs::path& source, const std::string& edit) {
  const auto path = source.parent_path() / "edited.nmbr";
  // The edit script signals success by printing nothing.
  EXPECT_EQ(run_command("python3 " NIMBREL_TEST_DATA_DIR "/edit_project.py " + source.string() + " " + path.string() + " " + edit), "");
  return path;
}

TEST(SpriteCopy, CopiesSourceSpritesUnderNewIdsByteForByteInListOrder) {
  // Each source sprite has its own dimensions, which shows which one arrived at each destination.
  const Files source_files = {{"0.png", png_of(2, 3, "zero")}, {"1.png", png_of(4, 5, "one")}, {"2.png", png_of(6, 7, "two")}};
  const auto source = saved_project("copy", source_files);
  const auto source_bytes = read_file(source);
  put_work_files({{"0.png", png_of(9, 9, "mine")}, {"1.png", png_of(8, 8, "mine too")}});

  testing::internal::CaptureStderr();
  // Both element forms; src 40 and 70000 are not in the source; dest 8 is written twice, the later wins.
  const auto reply = import(source.string(), R"([[1, 3], {"dest": 5, "note": "x", "src": 2}, [40, 6], [2, 8], [1, 8], [70000, 9]])");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(reply.ok) << reply.value;

  // The list runs from 0 to the highest destination. Ids with no file (2, 4, 7, 9) and the absent
  // sources 40 and 70000 show up as 1×1. 0 and 1 keep the folder's own sprites, 3 and 8 get source
  // 1 (4×5), and 5 gets source 2 (6×7).
  EXPECT_EQ(listed(reply), (std::vector<Sprite>{{0, 9, 9}, {1, 8, 8}, {2, 1, 1}, {3, 4, 5}, {4, 1, 1},
                                                {5, 6, 7}, {6, 1, 1}, {7, 1, 1}, {8, 4, 5}, {9, 1, 1}}));
  const auto files = work_files();
  EXPECT_EQ(files.at("0.png"), png_of(9, 9, "mine"));
  EXPECT_EQ(files.at("3.png"), source_files.at("1.png"));
  EXPECT_EQ(files.at("5.png"), source_files.at("2.png"));
  EXPECT_EQ(files.at("8.png"), source_files.at("1.png"));
  // Importing leaves the source file unchanged, byte for byte.
  EXPECT_EQ(read_file(source), source_bytes);
}

TEST(SpriteCopy, ASpriteThatDoesNotUnsealIsLoggedAndArrivesAsAPlaceholder) {
  // The blob under sprites/7.enc was sealed for sprite 8.
  const auto source = edited_project(saved_project("unseal", {{"0.png", png_of(2, 2, "a")}, {"8.png", png_of(3, 3, "b")}}),
                                     "rename sprites/8.enc sprites/7.enc");
  clear_work_dir();

  testing::internal::CaptureStderr();
  const auto reply = import(source.string(), "[[7, 1], [0, 2]]");
  // The failure is logged with an empty detail in the parentheses, and the import goes on with the
  // next mapping.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[nmbr] sprite #7 could not be read from the source project ()\n");
  ASSERT_TRUE(reply.ok) << reply.value;
  // Sprite 7's failure leaves destination 1 as a 1×1 placeholder, source 0 gives destination 2 its
  // 2×2, and the emptied folder leaves 0 at 1×1.
  EXPECT_EQ(listed(reply), (std::vector<Sprite>{{0, 1, 1}, {1, 1, 1}, {2, 2, 2}}));
}

TEST(SpriteCopy, RecreatesAMissingWorkingFolder) {
  // Removing the folder shows that the import creates it again instead of failing.
  const auto source = saved_project("recreate", {{"0.png", png_of(5, 5)}});
  fs::remove_all(work_dir());
  const auto reply = import(source.string(), "[[0, 1]]");
  ASSERT_TRUE(reply.ok) << reply.value;
  EXPECT_EQ(listed(reply), (std::vector<Sprite>{{0, 1, 1}, {1, 5, 5}}));
}

TEST(SpriteCopy, FailuresKeepWhatTheFolderHeldAndWhatWasAlreadyCopied) {
  const auto good = saved_project("failures", {{"0.png", png_of(2, 2, "a")}, {"1.png", png_of(3, 3, "b")}});
  const auto damaged = edited_project(good, "corrupt sprites/1.enc");
  const auto not_zip = good.parent_path() / "notes.txt";
  write_file(not_zip, "just some text, no archive");
  const std::string mine = png_of(9, 9, "mine");
  const std::string unreadable = "Could not read the sprites in that project.";

  struct Case {
    const char* what;
    fs::path source;
    std::string mappings;
    std::string rejection;
    bool logged;
    Files after;
  };
  // Only failures to read the source are logged. The id range cases leave the folder untouched
  // even though their first mapping is valid, so ids are checked before anything is copied. In the
  // damaged case, the 1.png copied before the failure stays.
  const Case cases[] = {
      {"missing source", good.parent_path() / "absent.nmbr", "[[0, 1]]", unreadable, true, {{"0.png", mine}}},
      {"missing source, nothing to copy", good.parent_path() / "absent.nmbr", "[]", unreadable, true, {{"0.png", mine}}},
      {"source not an archive", not_zip, "[[0, 1]]", unreadable, true, {{"0.png", mine}}},
      {"damaged entry after a good copy", damaged, "[[0, 1], [1, 2]]", unreadable, true,
       {{"0.png", mine}, {"1.png", png_of(2, 2, "a")}}},
      {"destination above the pool", good, "[[0, 1], [1, 65536]]",
       "Sprite id 65536 is above the highest sprite id 65535.", false, {{"0.png", mine}}},
      {"destination at the top of the 32-bit range", good, "[[0, 4294967295]]",
       "Sprite id 4294967295 is above the highest sprite id 65535.", false, {{"0.png", mine}}},
  };
  // Every case starts from a folder holding only 0.png.
  for (const auto& c : cases) {
    put_work_files({{"0.png", mine}});
    testing::internal::CaptureStderr();
    const auto reply = import(c.source.string(), c.mappings);
    const auto log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(reply.ok) << c.what;
    EXPECT_EQ(reply.value, c.rejection) << c.what;
    // A logged failure begins with "[nmbr] ", the rejection text and an opening parenthesis that
    // leads into the detail.
    EXPECT_EQ(log.starts_with("[nmbr] " + c.rejection + " ("), c.logged) << c.what << ": " << log;
    EXPECT_EQ(work_files(), c.after) << c.what;
  }
}

TEST(SpriteCopy, TheHighestPoolIdIsAccepted) {
  const auto source = saved_project("ceiling", {{"0.png", png_of(4, 4, "top")}});
  clear_work_dir();
  // 65535 is the highest id the pool accepts, as the refusal of 65536 shows.
  const auto reply = import(source.string(), "[[0, 65535]]");
  ASSERT_TRUE(reply.ok) << reply.value;
  const auto sprites = listed(reply);
  // Ids 0 through 65535 make 65536 entries; every one except the last is a placeholder.
  ASSERT_EQ(sprites.size(), 65536u);
  EXPECT_EQ(sprites.back(), (Sprite{65535, 4, 4}));
}

}  // namespace
}  // namespace nimbrel
