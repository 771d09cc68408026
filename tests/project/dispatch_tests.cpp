// The project commands as the page reaches them: by name, with their arguments read by key.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "commands/command_table.h"
#include "support/dispatch.h"
#include "project_fixture.h"

namespace nimbrel {
namespace {

using test_support::dispatch;

// Goes through test_support::dispatch, which finds the command by name and passes it the JSON
// argument text as a page request would.
CommandReply call(std::string_view name, std::string_view args) { return dispatch(name, args); }

TEST(ProjectCommands, AreDispatchedWithTheirArgumentsReadByKey) {
  clear_work_dir();
  const auto dir = scratch("dispatch");
  const std::string path = (dir / "a.nmbr").string();

  // A null path with baseCount 2 gives a fresh workspace, whose listing holds ids 0 and 1 as 1x1
  // blanks.
  const auto fresh = call("init_sprite_workspace", R"({"nmbrPath":null,"baseCount":2})");
  ASSERT_TRUE(fresh.ok) << fresh.value;
  EXPECT_NE(fresh.value.find(R"("sprites":[{"id":0,"width":1,"height":1},{"id":1,"width":1,"height":1}]})"),
            std::string::npos);
  // A number where a path or null is expected is refused; rfind at position 0 checks only that the
  // reply starts with the prefix, since the reader's own message follows it.
  EXPECT_EQ(call("init_sprite_workspace", R"({"nmbrPath":5,"baseCount":0})").value.rfind(
                "invalid args `nmbrPath` for command `init_sprite_workspace`: ", 0),
            0u);

  // Each reply names the one missing key and the command: path is missing in the first call,
  // projectJson in the second.
  EXPECT_EQ(call("save_project", R"({"projectJson":"{}"})").value,
            "invalid args `path` for command `save_project`: command save_project missing required key path");
  EXPECT_EQ(call("save_project", R"({"path":")" + path + R"("})").value,
            "invalid args `projectJson` for command `save_project`: command save_project missing required key projectJson");
  // Neither refused call may have created the file.
  EXPECT_FALSE(std::filesystem::exists(path));
  // A successful save replies with the JSON text "null".
  EXPECT_EQ(call("save_project", R"({"path":")" + path + R"(","projectJson":"{\"a\":1}"})").value, "null");
  const auto loaded = call("load_project", R"({"path":")" + path + R"("})");
  // With plain_text set, the value is the document itself rather than the document quoted as a
  // JSON string.
  EXPECT_TRUE(loaded.plain_text) << "the document reaches the page as it is, not as a JSON string";
  EXPECT_EQ(loaded.value, R"({"a":1})");
  // Opening the saved project lists sprite 0 again.
  EXPECT_NE(call("init_sprite_workspace", R"({"nmbrPath":")" + path + R"(","baseCount":0})").value.find("\"sprites\":[{\"id\":0"),
            std::string::npos);

  // The secret is 32 hex characters; only the reply's length of 66 is checked.
  const auto id = call("author_public_id", R"({"secretHex":"0123456789abcdef0123456789abcdef"})");
  ASSERT_TRUE(id.ok);
  EXPECT_EQ(id.value.size(), 66u);
  // Text that is not lowercase hex is refused with this sentence.
  EXPECT_EQ(call("store_author_secret", R"({"secretHex":"NOT HEX"})").value,
            "author secret must be 32 lowercase hex characters");
}

// The page keeps the text it gets as its document's own: whatever it holds beyond ASCII, and
// however it is laid out, it comes back as it was saved.
TEST(ProjectCommands, LoadGivesBackTheVeryTextThatWasSaved) {
  clear_work_dir();
  const std::string path = (scratch("very-text") / "a.nmbr").string();
  std::string document = "{\r\n\t\"monster\": [";
  // Grows past 300,000 bytes; the closing "{}" follows the last comma so the array stays valid
  // JSON.
  for (int n = 0; document.size() < 300'000; ++n)
    document += "\r\n\t\t{\"id\": " + std::to_string(n) + ", \"name\":\t\"Caf\xC3\xA9 \xE6\xBC\xA2 \xF0\x9F\x98\x80 \\u00e9\"},";
  document += "{}]\r\n}";
  // nlohmann escapes the document correctly as the projectJson string, which hand-built text would
  // get wrong for these characters.
  const nlohmann::json args = {{"path", path}, {"projectJson", document}};
  ASSERT_EQ(call("save_project", args.dump()).value, "null");
  const auto loaded = call("load_project", nlohmann::json{{"path", path}}.dump());
  ASSERT_TRUE(loaded.ok) << loaded.value;
  // Comparing with == inside EXPECT_TRUE keeps two 300 KB texts out of the failure message.
  EXPECT_TRUE(loaded.value == document) << "the text differs from what was saved";
}

}  // namespace
}  // namespace nimbrel
