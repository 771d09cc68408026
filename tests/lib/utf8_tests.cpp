#include "lib/utf8.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace nimbrel {
namespace {

TEST(JsonInAscii, WritesEveryCharacterBeyondAsciiAsAnEscape) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"name":"Ember","n":[1,2]})", R"({"name":"Ember","n":[1,2]})"},
      {"\"Caf\xC3\xA9\"", R"("Caf\u00e9")"},
      {"\"\xE2\x9C\x93 done\"", R"("\u2713 done")"},
      {"\"\xF0\x9F\x90\x89\"", R"("\ud83d\udc09")"},
      // An escaped backslash is whole: the character after it is escaped as any other.
      {"\"a\\\\\xC3\xA9\"", R"("a\\\u00e9")"},
  };
  for (const auto& [utf8, ascii] : cases) {
    const std::string out = json_in_ascii(utf8);
    EXPECT_EQ(out, ascii) << utf8;
    EXPECT_EQ(nlohmann::json::parse(out), nlohmann::json::parse(utf8)) << utf8;
  }
}

TEST(JsonInAscii, LeavesTheCharacterAfterAnUnpairedBackslashSoThatBadJsonStaysBad) {
  // "\é" is no JSON escape; written as "\\u00e9" it would read as a backslash and "u00e9".
  const std::string bad = "\"\\\xC3\xA9\"";
  EXPECT_EQ(json_in_ascii(bad), bad);
  EXPECT_FALSE(nlohmann::json::accept(json_in_ascii(bad)));
}

TEST(JsonInAscii, ADocumentReadsTheSameWhateverItsNamesHold) {
  nlohmann::json doc = {{"meta", {{"rosterTitle", "R\xC3\xB6sti \xE2\x98\x85 \xF0\x9F\x90\x89"}}},
                        {"monster", {{{"id", 0}, {"name", "\xE7\x81\xAB\xE7\x8B\x90 \\ \"quoted\""}}}}};
  const std::string text = doc.dump();
  const std::string ascii = json_in_ascii(text);
  for (const char c : ascii) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  EXPECT_EQ(nlohmann::json::parse(ascii), doc);
}

}  // namespace
}  // namespace nimbrel
