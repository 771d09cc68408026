/*
 * Tests read_page_request, which takes a frame of one kind letter, the 20-character invoke key and
 * a quoted command name, followed by JSON arguments for "J", nothing for "B", or arguments, a
 * newline, a quoted long key and raw long text for "L". The first test reads one frame of each
 * kind, the second feeds malformed frames and wrong keys that must all be refused, and the third
 * checks is_invoke_key, which accepts only the exact key.
 */
#include <gtest/gtest.h>

#include "lib/page_request.h"

namespace nimbrel {
namespace {

// Twenty characters, so the 19-character prefix and the copies with a changed first or last
// character each differ from it by one character.
constexpr std::string_view kKey = "0123456789abcdefghij";

// Kind, key and rest are joined with no separator, so the reader must find each part by its
// position alone.
std::string framed(std::string_view kind, std::string_view key, std::string_view rest) {
  return std::string(kind) + std::string(key) + std::string(rest);
}

TEST(PageRequest, ReadsEachFrameTheBridgeSends) {
  const auto json = read_page_request(framed("J", kKey, R"("save_project"{"path":"/a"})"), kKey);
  ASSERT_TRUE(json);
  EXPECT_EQ(json->name, "save_project");
  EXPECT_EQ(json->args_text, R"({"path":"/a"})");
  EXPECT_FALSE(json->bytes);
  EXPECT_TRUE(json->long_key.empty());

  // A "B" frame carries only the name; the arguments then read as "{}" and the bytes flag is set.
  const auto bytes = read_page_request(framed("B", kKey, R"("save_project")"), kKey);
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(bytes->bytes);
  EXPECT_EQ(bytes->args_text, "{}");

  // The long text is taken as it is, line breaks, quotes and NULs included.
  const std::string text("{\"a\":\"\n\"}\0\"", 11);
  // The arguments end at the newline and the quoted long key follows; everything after the key is
  // the long text, and the test text is built with an explicit length of 11 so that its NUL is
  // kept.
  const auto long_text = read_page_request(framed("L", kKey, R"("save_project"{"path":"/a"})" "\n" R"("projectJson")") + text, kKey);
  ASSERT_TRUE(long_text);
  EXPECT_EQ(long_text->args_text, R"({"path":"/a"})");
  EXPECT_EQ(long_text->long_key, "projectJson");
  EXPECT_EQ(long_text->long_text, text);
}

TEST(PageRequest, RefusesAnyOtherFrameOrKey) {
  std::string wrong_first(kKey), wrong_last(kKey);
  wrong_first.front() = 'X';
  wrong_last.back() = 'X';
  // Covers an empty message, a kind alone, no name, a short or altered key, an unknown or
  // lower-case kind, an unquoted or unclosed name, a NUL or non-ASCII byte in the name, and "L"
  // frames with no newline, an empty long key or an unquoted one.
  const std::string cases[] = {
      "",
      "J",
      framed("J", kKey, ""),
      framed("J", kKey.substr(0, 19), R"("app"{})"),
      framed("J", wrong_first, R"("app"{})"),
      framed("J", wrong_last, R"("app"{})"),
      framed("X", kKey, R"("app"{})"),
      framed("j", kKey, R"("app"{})"),
      framed("J", kKey, R"(app{})"),
      framed("J", kKey, R"("app{})"),
      framed("J", kKey, std::string("\"a\0b\"{}", 7)),
      framed("J", kKey, "\"a\xff\"{}"),
      framed("L", kKey, R"("save_project"{"path":"/a"})"),
      framed("L", kKey, R"("save_project"{})" "\n" R"(""text)"),
      framed("L", kKey, R"("save_project"{})" "\n" R"(projectJson text)"),
  };
  for (const std::string& message : cases) {
    SCOPED_TRACE(message);
    EXPECT_FALSE(read_page_request(message, kKey));
  }
}

TEST(PageRequest, AKeyAloneIsTheKeyWholeAndNothingElse) {
  EXPECT_TRUE(is_invoke_key(kKey, kKey));
  std::string wrong_last(kKey);
  wrong_last.back() = 'X';
  // An empty text, a prefix, a changed last character, one character too many and the key behind a
  // kind letter all fail, so the whole text must equal the key.
  for (const std::string_view text : {std::string_view(), kKey.substr(0, 19), std::string_view(wrong_last),
                                      std::string_view("0123456789abcdefghijk"), std::string_view("J0123456789abcdefghij")})
    EXPECT_FALSE(is_invoke_key(text, kKey)) << text;
}

}  // namespace
}  // namespace nimbrel
