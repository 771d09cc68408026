/*
 * Drives the sprite commands through the dispatcher by name, with their arguments given as JSON
 * text. One test checks that a missing key is reported with both the command and key names, and
 * that no such call touches the working folder. The other checks that successful replies come back
 * as JSON text and that a rejected value is worded as invalid args. The SpriteCommandTest fixture
 * provides the working folder that workspace() returns.
 */
#include "commands/command_table.h"
#include "support/dispatch.h"
#include "sprite_test_support.h"

using namespace sprite_test;
using namespace nimbrel;

namespace {

using test_support::dispatch;

}  // namespace

using SpriteDispatch = SpriteCommandTest;

// Each row reads its keys in the documented order: the first missing one is the one named.
TEST_F(SpriteDispatch, ArgumentsAreReadByKeyInOrder) {
  // Each row supplies every key read before the one named as missing; for example,
  // import_sprite_sheet given srcPath and startId but no sheetType has to name sheetType.
  const struct {
    const char* name;
    const char* args;
    const char* missing;
  } cases[] = {
      {"import_sprite_file", R"({"srcPath":"a.png"})", "id"},
      {"import_sprite_file", R"({"id":1})", "srcPath"},
      {"import_sprite_sheet", R"({"startId":1})", "srcPath"},
      {"import_sprite_sheet", R"({"srcPath":"a.png","startId":1})", "sheetType"},
      {"import_sprite_sheet", R"({"srcPath":"a.png","sheetType":"egg"})", "startId"},
      {"import_sprite_folder", "{}", "srcDir"},
      {"inspect_sprite_folder", "{}", "srcDir"},
      {"export_sprites_to_folder", R"({"folderName":"X"})", "parentDir"},
      {"export_sprites_to_folder", R"({"parentDir":"/tmp"})", "folderName"},
      {"add_sprite_placeholder", "{}", "id"},
      {"add_sprite_placeholders", "{}", "ids"},
      {"delete_sprites", "{}", "ids"},
      {"clear_sprite_workspace", "{}", "baseCount"},
  };
  for (const auto& c : cases) {
    const auto reply = dispatch(c.name, c.args);
    EXPECT_EQ(error_of(reply), "invalid args `" + std::string(c.missing) + "` for command `" + c.name + "`: command " +
                                   c.name + " missing required key " + c.missing);
  }
  // No call that was refused for missing arguments may leave anything in the working folder.
  EXPECT_TRUE(fs::is_empty(workspace()));
}

TEST_F(SpriteDispatch, BodiesAnswerThroughTheChannel) {
  // Only id 1 is asked for, yet the reply lists ids 0 and 1, both 1 by 1.
  EXPECT_EQ(dispatch("add_sprite_placeholders", R"({"ids":[1]})").value,
            R"({"sprites":[{"id":0,"width":1,"height":1},{"id":1,"width":1,"height":1}],"failed":[]})");
  EXPECT_EQ(dispatch("delete_sprites", R"({"ids":[0,1]})").value, R"({"sprites":[],"failed":[]})");
  // With baseCount 2 the reply is a bare array of the two 1 by 1 sprites, not the object with
  // sprites and failed.
  EXPECT_EQ(dispatch("clear_sprite_workspace", R"({"baseCount":2})").value,
            R"([{"id":0,"width":1,"height":1},{"id":1,"width":1,"height":1}])");
  const auto rejected = dispatch("add_sprite_placeholder", R"({"id":-1})");
  // rfind at position 0 checks only the prefix, leaving the reason after the colon free to vary.
  EXPECT_EQ(error_of(rejected).rfind("invalid args `id` for command `add_sprite_placeholder`: ", 0), 0u);
}
