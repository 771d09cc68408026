/*
 * Tests deleting sprites, adding placeholders and clearing the folder, on the shared working
 * folder. The tests check the JSON reports and which ids end up as placeholders. The pool stays
 * contiguous: deleting the top id removes its file, while deleting a lower id refills the hole
 * with a placeholder. Adding above the top fills the gap with placeholders. Ids above 65535 are
 * refused, and the last test makes the folder read-only and runs the commands through
 * run_without_privileges. That way, each denial appears as an "Access was denied." item together
 * with a logged cause.
 */
#include "commands/sprites/sprite_commands.h"
#include "sprite_test_support.h"

using namespace sprite_test;
using namespace nimbrel;

using SpriteSlots = SpriteCommandTest;

TEST_F(SpriteSlots, DeleteRemovesTheTopForGoodAndRefillsBelowIt) {
  fill_workspace(6);
  // With sprites 0 to 5, deleting 5 (the top) removes its file and deleting 3 turns it into a
  // placeholder, leaving ids 0 to 4. Sprite 4 stays real.
  const auto report = value_of(delete_sprites({3, 5}));
  EXPECT_EQ(ids_of(report["sprites"]), range(0, 4));
  EXPECT_EQ(report["failed"], json::array());
  EXPECT_TRUE(is_placeholder(3));
  EXPECT_FALSE(is_placeholder(4));
  EXPECT_FALSE(fs::exists(workspace() / "5.png"));
  // A delete with no ids only reports the current state, so its raw text must equal the earlier
  // report's dump exactly.
  EXPECT_EQ(report.dump(), delete_sprites({}).value) << "the reply keeps key order and has no blanks";
}

TEST_F(SpriteSlots, DeleteOfEveryIdEmptiesTheFolderAndAbsentIdsAreNoFailure) {
  fill_workspace(3);
  // The duplicate 2 and the absent 40 produce no failure items. Deleting every id leaves no
  // placeholders behind.
  const auto report = value_of(delete_sprites({0, 1, 2, 2, 40}));
  EXPECT_EQ(report["sprites"], json::array());
  EXPECT_EQ(report["failed"], json::array());
  EXPECT_EQ(delete_sprites({}).value, R"({"sprites":[],"failed":[]})");
}

TEST_F(SpriteSlots, PlaceholdersFillTheGapBelowTheHighestId) {
  fill_workspace(6);
  // Ids 10 and 12 lie above the top id 5, so every id from 6 to 12 becomes a placeholder while 5
  // stays real.
  const auto report = value_of(add_sprite_placeholders({10, 12}));
  EXPECT_EQ(ids_of(report["sprites"]), range(0, 12));
  EXPECT_EQ(report["failed"], json::array());
  for (uint32_t id = 6; id <= 12; ++id) EXPECT_TRUE(is_placeholder(id)) << id;
  EXPECT_FALSE(is_placeholder(5));
}

TEST_F(SpriteSlots, SinglePlaceholderReplacesARealSprite) {
  fill_workspace(3);
  const auto sprites = value_of(add_sprite_placeholder(1));
  // Only id 1 is replaced; its neighbours keep their 2 × 2 size.
  EXPECT_EQ(sprites.dump(), R"([{"id":0,"width":2,"height":2},{"id":1,"width":1,"height":1},{"id":2,"width":2,"height":2}])");
}

// Ids above 65535 would make a project that does not open again: never written.
TEST_F(SpriteSlots, IdsAbovePoolCeilingAreRefused) {
  EXPECT_EQ(error_of(add_sprite_placeholder(65536)), "Sprite id 65536 is above the highest sprite id 65535.");
  EXPECT_EQ(error_of(add_sprite_placeholder(4294967295u)), "Sprite id 4294967295 is above the highest sprite id 65535.");
  testing::internal::CaptureStderr();
  // In a batch, the out-of-range id becomes a failure item with a null error while id 2 still
  // succeeds. Its cause is logged.
  const auto report = value_of(add_sprite_placeholders({2, 70000}));
  const std::string diagnostics = testing::internal::GetCapturedStderr();
  EXPECT_EQ(report["failed"].dump(), R"([{"id":70000,"error":null}])");
  EXPECT_NE(diagnostics.find("[nmbr] sprite #70000 ("), std::string::npos) << diagnostics;
  EXPECT_EQ(ids_of(report["sprites"]), range(0, 2));
  EXPECT_FALSE(fs::exists(workspace() / "70000.png"));
}

TEST_F(SpriteSlots, ClearLeavesExactlyTheBasePoolAndOtherFiles) {
  fill_workspace(700);
  write_text(workspace() / "notes.txt", "x");
  write_text(workspace() / "9.PNG", "x");
  // A base of 613 leaves placeholders 0 to 612. "9.PNG", with an uppercase extension, is not
  // treated as a sprite and is kept along with notes.txt.
  const auto sprites = value_of(clear_sprite_workspace(613));
  EXPECT_EQ(ids_of(sprites), range(0, 612));
  for (uint32_t id : {0u, 300u, 612u}) EXPECT_TRUE(is_placeholder(id));
  EXPECT_TRUE(fs::exists(workspace() / "notes.txt"));
  EXPECT_TRUE(fs::exists(workspace() / "9.PNG"));

  for (uint32_t base : {0u, 1u}) {
    // Per these checks, a base of 0 and a base of 1 both leave no sprite at all.
    EXPECT_EQ(value_of(clear_sprite_workspace(base)), json::array()) << base;
    EXPECT_FALSE(fs::exists(workspace() / "0.png"));
  }
}

// Per-sprite failures: the working folder is read-only, so every write and removal is denied.
TEST_F(SpriteSlots, ReadOnlyFolderGivesAccessDeniedItemsAndDiagnostics) {
  fill_workspace(2);
  // Mode 0555 removes write permission from the folder, so creating, replacing or removing any
  // entry in it is denied.
  fs::permissions(workspace(), fs::perms(0555));
  testing::internal::CaptureStderr();
  const auto added = run_without_privileges([] { return add_sprite_placeholders({1, 3}); });
  const auto deleted = run_without_privileges([] { return delete_sprites({0}); });
  const auto placeholder = run_without_privileges([] { return add_sprite_placeholder(0); });
  const std::string diagnostics = testing::internal::GetCapturedStderr();
  // Skips only after standard error is no longer captured, so the capture is always ended.
  if (!added || !deleted || !placeholder) GTEST_SKIP() << kCannotDropPrivileges;

  // The single-id command fails as a whole with its own sentence, unlike the batches, which report
  // per id.
  EXPECT_EQ(error_of(*placeholder), "Could not write the sprite.");
  EXPECT_NE(diagnostics.find("[nmbr] Could not write the sprite. (Permission denied)\n"), std::string::npos) << diagnostics;
  const auto add_report = value_of(*added);
  EXPECT_EQ(add_report["failed"].dump(),
            R"([{"id":1,"error":"Access was denied."},{"id":3,"error":"Access was denied."}])");
  // Both adds failed, so only the original sprites 0 and 1 are listed.
  EXPECT_EQ(ids_of(add_report["sprites"]), range(0, 1));
  const auto delete_report = value_of(*deleted);
  EXPECT_EQ(delete_report["failed"].dump(), R"([{"id":0,"error":"Access was denied."}])");
  for (const char* line : {"[nmbr] sprite #1 (Permission denied)\n", "[nmbr] sprite #3 (Permission denied)\n",
                           "[nmbr] sprite #0 (Permission denied)\n"})
    EXPECT_NE(diagnostics.find(line), std::string::npos) << diagnostics;
}
