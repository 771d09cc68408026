/*
 * Exercises inspection and import of a sprite folder and export of the working folder. A mixed
 * folder with duplicate, malformed, over-sized and too-large names, plus a directory and a named
 * pipe posing as sprites, has to be sorted by inspection into fixed lists and imported with its
 * gaps filled by placeholders. When two names give the same id, the later name is the one imported
 * and counted. The export tests cover renaming to plain ids, choosing a free folder name, refusing
 * names that leave the parent folder, and reporting an unreadable sprite by id while the rest are
 * still copied.
 */
#include "commands/sprites/sprite_commands.h"
#include "sprite_test_support.h"

using namespace sprite_test;
using namespace nimbrel;

namespace {

// The folder of the inspection cases: duplicates, bad names, over-size, too large, a folder and
// a named pipe that carry sprite names, and an id beyond the pool.
void make_mixed_folder(const fs::path& dir) {
  // 3.png and 003.png both name id 3, and +4.png is read as id 4; all three end up among the valid
  // ids.
  write_png(dir / "3.png", solid(4, 4, {3, 0, 0, 255}));
  write_png(dir / "003.png", solid(5, 5, {3, 3, 0, 255}));
  write_png(dir / "+4.png", solid(4, 4, {4, 0, 0, 255}));
  write_png(dir / "70000.png", solid(2, 2, {7, 0, 0, 255}));
  // At 97 wide this one is reported as oversize, while 513 wide below is reported as too large.
  write_png(dir / "9.png", solid(97, 20, {9, 0, 0, 255}));
  write_png(dir / "8.png", solid(513, 2, {8, 0, 0, 255}));
  // An upper-case extension, a negative id and a text file named 10.png all land in badNames, next
  // to notes.txt.
  write_png(dir / "7.PNG", solid(2, 2, {0, 0, 0, 255}));
  write_png(dir / "-1.png", solid(2, 2, {0, 0, 0, 255}));
  write_text(dir / "10.png", "not a png");
  write_text(dir / "notes.txt", "hello");
  // A directory and a named pipe with sprite names appear in none of the inspection's lists.
  fs::create_directory(dir / "5.png");
  ASSERT_EQ(::mkfifo((dir / "6.png").c_str(), 0644), 0);
}

}  // namespace

using SpriteFolder = SpriteCommandTest;

TEST_F(SpriteFolder, InspectionSortsEveryEntryIntoItsList) {
  TempDir dir;
  make_mixed_folder(dir.path());
  const auto reply = inspect_sprite_folder(dir.path().string());
  ASSERT_TRUE(reply.ok) << reply.value;
  // validIds keeps the duplicate 3 and 70000, which lies outside the pool, while each other list
  // is in name order.
  EXPECT_EQ(reply.value,
            R"({"validIds":[3,3,4,9,70000],"badNames":["-1.png","10.png","7.PNG","notes.txt"],"oversize":["9.png"],"tooLarge":["8.png"]})");
}

TEST_F(SpriteFolder, ImportTakesTheValidSpritesOfTheSameFolder) {
  TempDir dir;
  make_mixed_folder(dir.path());
  const auto sprites = value_of(import_sprite_folder(dir.path().string()));
  // Ids from 0 up to 9, the highest valid id within the pool, are all present after import.
  EXPECT_EQ(ids_of(sprites), range(0, 9));
  EXPECT_EQ(sprites[3]["width"], sprites[3]["height"]) << "3.png and 003.png both name id 3; one of them stays";
  EXPECT_EQ(read_sprite(4).pixels[0], 4);
  EXPECT_EQ(read_sprite(9).width, 97u);
  // Ids 5 to 8 had no importable file (a directory, a pipe, a name with an upper-case extension
  // and a too-large image), so they are filled with placeholders.
  for (uint32_t id : {5u, 6u, 7u, 8u}) EXPECT_TRUE(is_placeholder(id)) << id;
  EXPECT_FALSE(fs::exists(workspace() / "70000.png"));
}

// Of two names of one id the later one is imported, whichever the folder lists first, and only
// that one is counted as over-sized or not.
TEST_F(SpriteFolder, TheLaterNameOfOneIdIsImportedAndCounted) {
  struct Case {
    uint32_t side_of_05, side_of_5;
    const char* inspection;
  };
  // The two cases swap which name holds the 512-sided image: it is reported as oversize only when
  // 5.png has it, and 5.png's side is the width that gets imported either way.
  for (const Case& c : {Case{8, 512, R"({"validIds":[5,5],"badNames":[],"oversize":["5.png"],"tooLarge":[]})"},
                        Case{512, 8, R"({"validIds":[5,5],"badNames":[],"oversize":[],"tooLarge":[]})"}}) {
    SCOPED_TRACE(c.inspection);
    TempDir dir;
    write_png(dir.path() / "05.png", solid(c.side_of_05, c.side_of_05, {0, 5, 0, 255}));
    write_png(dir.path() / "5.png", solid(c.side_of_5, c.side_of_5, {5, 0, 0, 255}));
    const auto reply = inspect_sprite_folder(dir.path().string());
    ASSERT_TRUE(reply.ok) << reply.value;
    EXPECT_EQ(reply.value, c.inspection);
    (void)value_of(import_sprite_folder(dir.path().string()));
    EXPECT_EQ(read_sprite(5).width, c.side_of_5);
  }
}

TEST_F(SpriteFolder, MissingFolderIsWorded) {
  // A path under the temporary folder that the test never creates.
  const auto missing = (fs::temp_directory_path() / "nimbrel-no-such-folder").string();
  // Stderr is captured so the diagnostic line, which carries the system's reason in parentheses,
  // can be checked while the user-facing wording stays fixed.
  testing::internal::CaptureStderr();
  EXPECT_EQ(error_of(inspect_sprite_folder(missing)), "Could not read that folder. The sprite folder is missing.");
  EXPECT_EQ(error_of(import_sprite_folder(missing)), "Could not read that folder. The sprite folder is missing.");
  const auto diagnostics = testing::internal::GetCapturedStderr();
  EXPECT_NE(diagnostics.find("[nmbr] Could not read that folder. ("), std::string::npos) << diagnostics;
}

using SpriteExport = SpriteCommandTest;

TEST_F(SpriteExport, CopiesEverySpriteUnderItsPlainIdAndNeverReusesAFolder) {
  fill_workspace(3);
  // 007.png has to be exported as 7.png under its plain id, and notes.txt has to be skipped as not
  // a sprite.
  fs::rename(workspace() / "2.png", workspace() / "007.png");
  write_text(workspace() / "notes.txt", "not a sprite");
  TempDir parent;
  const auto first = value_of(export_sprites_to_folder(parent.path().string(), "X"));
  EXPECT_EQ(first.dump(), R"({"dir":")" + (parent / "X").string() + R"(","exported":3,"failed":[]})");
  for (const char* name : {"0.png", "1.png", "7.png"})
    EXPECT_EQ(fs::file_size(parent / "X" / name), fs::file_size(workspace() / (name == std::string("7.png") ? "007.png" : name)));
  EXPECT_FALSE(fs::exists(parent / "X" / "notes.txt"));
  // A second export under the same name goes to X_2 instead of reusing the existing X.
  const auto second = value_of(export_sprites_to_folder(parent.path().string(), "X"));
  EXPECT_EQ(second["dir"], (parent / "X_2").string());
}

TEST_F(SpriteExport, EmptyWorkingFolderStillCreatesTheFolder) {
  TempDir parent;
  const auto report = value_of(export_sprites_to_folder(parent.path().string(), "Empty"));
  EXPECT_EQ(report["exported"], 0);
  EXPECT_EQ(report["failed"], json::array());
  EXPECT_TRUE(fs::is_directory(parent / "Empty"));
}

TEST_F(SpriteExport, MissingParentAndForeignNamesAreRefused) {
  fill_workspace(1);
  TempDir parent;
  testing::internal::CaptureStderr();
  EXPECT_EQ(error_of(export_sprites_to_folder((parent / "absent").string(), "X")),
            "Could not create the export folder. The sprite folder is missing.");
  // The captured diagnostics are only thrown away here, which keeps them out of the test output.
  testing::internal::GetCapturedStderr();
  // The export stays inside the chosen folder.
  for (const char* name : {"a/b", "..", ".", "", "../escape"})
    EXPECT_EQ(error_of(export_sprites_to_folder(parent.path().string(), name)), "That is not a valid folder name.") << name;
  EXPECT_TRUE(fs::is_empty(parent.path()));
}

TEST_F(SpriteExport, AThousandTakenNamesEndTheSearch) {
  TempDir parent;
  fs::create_directory(parent / "X");
  // X and X_2 through X_1000 are all taken, 1000 names in all, so the search gives up with the
  // worded error.
  for (int n = 2; n <= 1000; ++n) fs::create_directory(parent / ("X_" + std::to_string(n)));
  EXPECT_EQ(error_of(export_sprites_to_folder(parent.path().string(), "X")),
            R"(Could not find a free folder name for "X" after 1000 tries.)");
}

// A sprite file that cannot be read is reported by id; the others still copy.
TEST_F(SpriteExport, UnreadableSpriteIsAFailedItem) {
  fill_workspace(3);
  // With no permissions the owner cannot read the file, but a privileged process still could, so
  // the export runs without privileges and the test is skipped if they cannot be dropped.
  fs::permissions(workspace() / "1.png", fs::perms::none);
  TempDir parent;
  // The parent folder is opened up fully so the unprivileged run can still create X inside it.
  fs::permissions(parent.path(), fs::perms::all);
  testing::internal::CaptureStderr();
  const auto reply = run_without_privileges([&] { return export_sprites_to_folder(parent.path().string(), "X"); });
  const auto diagnostics = testing::internal::GetCapturedStderr();
  if (!reply) GTEST_SKIP() << kCannotDropPrivileges;
  const auto report = value_of(*reply);
  EXPECT_EQ(report["exported"], 2);
  // Only sprite 1 fails, and its entry carries a fixed user wording, while stderr gets the
  // system's reason.
  EXPECT_EQ(report["failed"].dump(), R"([{"id":1,"error":"Access was denied."}])");
  EXPECT_NE(diagnostics.find("[nmbr] sprite #1 (Permission denied)\n"), std::string::npos) << diagnostics;
}
