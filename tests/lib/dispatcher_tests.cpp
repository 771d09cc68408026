/*
 * Drives the command dispatcher through a table of test commands whose bodies echo the arguments
 * they read, so each reply shows how an argument was decoded. The helper call sends a name and an
 * argument text through dispatch_with, counts the replies and keeps the last one. The tests then
 * compare the ok flag and reply text with expected results. The cases cover numeric ranges,
 * optional and list arguments, two-field mappings, long text sent apart from the JSON, malformed
 * or deeply nested arguments, exact name matching and bytes payloads. They also check that the
 * outcome is the same whichever parser reads the text.
 */
#include <gtest/gtest.h>

#include "lib/dispatcher.h"

namespace nimbrel {
namespace {

// Commands shaped like the program's own, whose bodies echo what they read.
const CommandSpec kShapes[] = {
    {"add_sprite_placeholder", [](const ArgReader& a) { return CommandReply::json(std::to_string(a.u32("id"))); }},
    {"save_project",
     [](const ArgReader& a) {
       auto path = a.text("path");
       auto json = a.text("projectJson");
       return CommandReply::text(path + "|" + json);
     }},
    {"init_sprite_workspace",
     [](const ArgReader& a) {
       auto path = a.optional_text("nmbrPath");
       auto base = a.u32("baseCount");
       return CommandReply::text((path ? *path : "<none>") + "|" + std::to_string(base));
     }},
    {"delete_sprites",
     [](const ArgReader& a) {
       std::string out;
       // Each id is followed by a comma, so an empty list replies "" and [3, 1, 3] replies
       // "3,1,3,", keeping duplicates in order.
       for (auto id : a.u32_list("ids")) out += std::to_string(id) + ",";
       return CommandReply::text(out);
     }},
    {"import_sprites_from_nmbr",
     [](const ArgReader& a) {
       auto src = a.text("srcNmbrPath");
       std::string out = src + ":";
       // Each mapping prints as src>dest, whether it arrived as an object or as a two-element
       // array.
       for (auto m : a.sprite_copy_list("mappings")) out += std::to_string(m.src) + ">" + std::to_string(m.dest) + ",";
       return CommandReply::text(out);
     }},
};

// Records whether the name matched a command, how many replies arrived, and the last reply.
struct Answer {
  bool known = false;
  int answers = 0;
  CommandReply reply;
};

Answer call(std::string_view name, std::string_view args, bool bytes = false) {
  Answer a;
  // dispatch_with returns whether the name matched, and the callback counts replies, so tests can
  // require exactly one reply for known names and none for unknown ones.
  a.known = dispatch_with(kShapes, {name, args, bytes}, [&](const CommandReply& r) {
    ++a.answers;
    a.reply = r;
  });
  return a;
}

struct Case {
  const char* name;
  const char* args;
  bool ok;
  const char* expected;  // the reply JSON when ok, else the error text (prefix when ends with '*')
};

// Replies from CommandReply::json appear bare, as "4294967295", while those from
// CommandReply::text appear as quoted JSON strings. 4294967295 is the largest u32 and is accepted;
// 4294967296 is refused. A repeated "id" key takes the last value, 2. A truncated object or a
// top-level array reads as no arguments, so the first key is reported missing. A mapping may be an
// object or a two-element array, and extra object fields are ignored, but a repeated field is
// refused.
const Case kCases[] = {
    {"add_sprite_placeholder", R"({"id": 4294967295})", true, "4294967295"},
    {"add_sprite_placeholder", R"({"id": 0})", true, "0"},
    {"add_sprite_placeholder", R"({"id": -1})", false, "invalid args `id` for command `add_sprite_placeholder`: invalid value: integer `-1`, expected u32"},
    {"add_sprite_placeholder", R"({"id": 1.5})", false, "invalid args `id` for command `add_sprite_placeholder`: invalid type: floating point `1.5`, expected u32"},
    {"add_sprite_placeholder", R"({"id": "3"})", false, "invalid args `id` for command `add_sprite_placeholder`: invalid type: string \"3\", expected u32"},
    {"add_sprite_placeholder", R"({"id": 4294967296})", false, "invalid args `id` for command `add_sprite_placeholder`: invalid value: integer `4294967296`, expected u32"},
    {"add_sprite_placeholder", R"({"id": null})", false, "invalid args `id` for command `add_sprite_placeholder`: invalid type: null, expected u32"},
    {"add_sprite_placeholder", R"({"id": 1, "id": 2})", true, "2"},
    {"add_sprite_placeholder", R"({"id": 18446744073709551616})", false, "invalid args `id` for command `add_sprite_placeholder`: invalid type: floating point*"},
    {"add_sprite_placeholder", R"({"id": 1)", false, "invalid args `id` for command `add_sprite_placeholder`: command add_sprite_placeholder missing required key id"},
    {"add_sprite_placeholder", R"([1])", false, "invalid args `id` for command `add_sprite_placeholder`: command add_sprite_placeholder missing required key id"},
    {"save_project", R"({"projectJson": "{}"})", false, "invalid args `path` for command `save_project`: command save_project missing required key path"},
    {"save_project", R"({"path": "/a.nmbr"})", false, "invalid args `projectJson` for command `save_project`: command save_project missing required key projectJson"},
    {"save_project", R"({"path": "/a.nmbr", "projectJson": "{}"})", true, R"("/a.nmbr|{}")"},
    {"init_sprite_workspace", R"({"baseCount": 0})", true, R"("<none>|0")"},
    {"init_sprite_workspace", R"({"nmbrPath": null, "baseCount": 0})", true, R"("<none>|0")"},
    {"init_sprite_workspace", R"({"nmbrPath": "/p.nmbr", "baseCount": 3})", true, R"("/p.nmbr|3")"},
    {"init_sprite_workspace", R"({"nmbrPath": 5, "baseCount": 0})", false, "invalid args `nmbrPath` for command `init_sprite_workspace`: invalid type: integer `5`, expected a string"},
    {"delete_sprites", R"({"ids": []})", true, R"("")"},
    {"delete_sprites", R"({"ids": [3, 1, 3]})", true, R"("3,1,3,")"},
    {"delete_sprites", R"({"ids": [1, "2"]})", false, "invalid args `ids` for command `delete_sprites`: invalid type: string \"2\", expected u32"},
    {"delete_sprites", R"({"ids": 7})", false, "invalid args `ids` for command `delete_sprites`: invalid type: integer `7`, expected a sequence"},
    {"import_sprites_from_nmbr", R"({"srcNmbrPath": "s", "mappings": [{"src": 1, "dest": 2}, [3, 4]]})", true, R"("s:1>2,3>4,")"},
    {"import_sprites_from_nmbr", R"({"srcNmbrPath": "s", "mappings": [{"src": 1, "dest": 2, "note": "x"}]})", true, R"("s:1>2,")"},
    {"import_sprites_from_nmbr", R"({"srcNmbrPath": "s", "mappings": [[1]]})", false, "invalid args `mappings` for command `import_sprites_from_nmbr`: invalid length 1*"},
    {"import_sprites_from_nmbr", R"({"srcNmbrPath": "s", "mappings": [[1, 2, 3]]})", false, "invalid args `mappings` for command `import_sprites_from_nmbr`: invalid length 3*"},
    {"import_sprites_from_nmbr", R"({"srcNmbrPath": "s", "mappings": [{"src": 1}]})", false, "invalid args `mappings` for command `import_sprites_from_nmbr`: missing field `dest`"},
    {"import_sprites_from_nmbr", R"({"srcNmbrPath": "s", "mappings": [{"src": 1, "dest": 2, "src": 9}]})", false, "invalid args `mappings` for command `import_sprites_from_nmbr`: duplicate field*"},
};

TEST(Dispatcher, ReadsArgumentsByKindAndAnswersOnce) {
  for (const Case& c : kCases) {
    // Labels each failure with its command and argument text, since every row runs inside one
    // test.
    SCOPED_TRACE(std::string(c.name) + " " + c.args);
    const Answer a = call(c.name, c.args);
    EXPECT_TRUE(a.known);
    EXPECT_EQ(a.answers, 1);
    EXPECT_EQ(a.reply.ok, c.ok);
    std::string expected = c.expected;
    // A trailing '*' turns the expectation into a prefix: for "invalid length 1*" only the leading
    // characters of the reply are compared, so the wording after that point may vary.
    if (!expected.empty() && expected.back() == '*') {
      expected.pop_back();
      EXPECT_EQ(a.reply.value.substr(0, expected.size()), expected);
    } else {
      EXPECT_EQ(a.reply.value, expected);
    }
  }
}

// The fast parser declines a text with an integer beyond 64 bits and the plain one reads it: a
// key beside the argument must not change how the argument itself is read.
TEST(Dispatcher, AnArgumentReadsTheSameWhicheverParserTakesTheText) {
  // Each value is sent once alone and once beside a key holding 18446744073709551616, which is
  // 2^64 and so beyond 64 bits. Only agreement between the two readings is asserted, not
  // acceptance.
  for (const char* value : {"-0", "0", "7", "-1", "-0.0", "1e2", "4294967295", "4294967296", "-9223372036854775808"}) {
    SCOPED_TRACE(value);
    const std::string alone = std::string(R"({"baseCount": )") + value + "}";
    const std::string beside = std::string(R"({"unrelated": 18446744073709551616, "baseCount": )") + value + "}";
    const Answer fast = call("init_sprite_workspace", alone);
    const Answer plain = call("init_sprite_workspace", beside);
    EXPECT_EQ(fast.reply.ok, plain.reply.ok);
    EXPECT_EQ(fast.reply.value, plain.reply.value);
  }
  // Pins the one result that matters here: "-0" is accepted and read as the u32 0.
  EXPECT_EQ(call("init_sprite_workspace", R"({"baseCount": -0})").reply.value, R"("<none>|0")");
}

TEST(Dispatcher, ALargeDocumentArrivesByteForByte) {
  // What the page sends on save: megabytes of JSON text inside a JSON string, escapes and all.
  std::string document;
  while (document.size() < (2u << 20)) document += "{\"name\":\"Mon \\\"\u00e9\u2265\\\\\",\"tab\":\"\t\"},";
  // Dumping through nlohmann::json escapes the document's quotes, backslashes, tab and non-ASCII
  // characters. The dispatcher must therefore unescape a string of over 2 MiB, since 2u << 20 is
  // 2,097,152 bytes.
  const nlohmann::json sent{{"path", "/a.nmbr"}, {"projectJson", document}};
  const Answer a = call("save_project", sent.dump());
  ASSERT_TRUE(a.reply.ok) << a.reply.value.substr(0, 200);
  // The text reply is itself a JSON string, so it is parsed back before being compared with the
  // exact concatenation.
  EXPECT_EQ(nlohmann::json::parse(a.reply.value).get<std::string>(), "/a.nmbr|" + document);
}

// The page may send a long text apart from the JSON text, as it is: it reads as the same argument
// would inside the JSON text, and the other arguments are read and refused as ever.
TEST(Dispatcher, ALongTextSentApartReadsAsTheSameArgument) {
  // The document holds JSON escapes, non-ASCII text, a newline and a stray quote. All of these
  // would need escaping inside the JSON text but travel raw when sent apart.
  const std::string document = "{\"name\":\"Mon \\\"\u00e9\"}\n\"";
  const auto apart = [&](std::string_view args, std::string_view key, bool bytes = false) {
    Answer a;
    // The fourth and fifth members of the request name the key the long text stands for and carry
    // the text itself.
    a.known = dispatch_with(kShapes, {"save_project", args, bytes, key, document}, [&](const CommandReply& r) {
      ++a.answers;
      a.reply = r;
    });
    return a;
  };
  const Answer inside = call("save_project", nlohmann::json{{"path", "/a.nmbr"}, {"projectJson", document}}.dump());
  const Answer sent = apart(R"({"path": "/a.nmbr"})", "projectJson");
  ASSERT_TRUE(sent.reply.ok) << sent.reply.value;
  // Sending the text apart must give exactly the reply that the same value gives inside the JSON
  // text.
  EXPECT_EQ(sent.reply.value, inside.reply.value);
  EXPECT_EQ(sent.answers, 1);

  struct Odd {
    std::string_view args, key;
    bool bytes;
    const char* error;
  };
  // The other arguments are still checked. A wrongly typed path is refused, and a text under
  // another key leaves projectJson missing. A non-object or truncated text reads as no arguments,
  // and a bytes payload names the first key, path.
  for (const Odd& c : {
           Odd{R"({"path": 5})", "projectJson", false, "invalid args `path` for command `save_project`: invalid type: integer `5`, expected a string"},
           Odd{R"({"path": "/a.nmbr"})", "other", false, "invalid args `projectJson` for command `save_project`: command save_project missing required key projectJson"},
           Odd{R"([1])", "projectJson", false, "invalid args `path` for command `save_project`: command save_project missing required key path"},
           Odd{R"({"path": )", "projectJson", false, "invalid args `path` for command `save_project`: command save_project missing required key path"},
           Odd{"", "projectJson", true, "invalid args `path` for command `save_project`: command save_project expected a value for key path but the IPC call used a bytes payload"},
       }) {
    SCOPED_TRACE(std::string(c.args) + " " + std::string(c.key));
    const Answer a = apart(c.args, c.key, c.bytes);
    EXPECT_FALSE(a.reply.ok);
    EXPECT_EQ(a.reply.value, c.error);
  }
}

// Arguments nested `levels` deep, the arguments object being the first level, beside a path;
// `innermost` sits in the deepest array.
std::string nested(size_t levels, std::string_view innermost = "") {
  // For levels = 3 this gives {"path": "/a.nmbr", "deep": [[]]}, the object plus two arrays.
  // levels must be at least 1.
  return R"({"path": "/a.nmbr", "deep": )" + std::string(levels - 1, '[') + std::string(innermost) +
         std::string(levels - 1, ']') + "}";
}

// A text that is not one JSON value reads as no arguments at all, whichever parser reads it (an
// integer beyond 64 bits sends it to the plain one) and however the long text travels: the
// command is refused at its first key and its body never runs.
TEST(Dispatcher, ArgumentsThatAreNotOneJsonValueAreRefusedOnEveryPath) {
  using namespace std::string_literals;
  // Per the comments above, an integer beyond 64 bits sends the text to the plain parser. Each
  // malformed form appears both with and without it.
  const std::string bigint = R"(, "n": 18446744073709551616)";
  // The rows cover a NUL after or inside the value, junk after the object, a \xff byte inside a
  // string, and nesting both one level past the depth accepted in the next test and far beyond it.
  // The ""s literals keep the embedded NULs that a plain char pointer would cut off.
  const std::string cases[] = {
      "{\"path\": \"/a.nmbr\"}\0junk"s,
      "{\"path\": \"/a.nmbr\""s + bigint + "}\0junk"s,
      "{\"path\": \"/a.nmbr\"}\0"s,
      "{\"path\": \"/a\0.nmbr\"}"s,
      "{\"path\": \"/a\0.nmbr\""s + bigint + "}",
      R"({"path": "/a.nmbr"} junk)",
      R"({"path": "/a.nmbr")" + bigint + "} junk",
      "{\"path\": \"/a\xff.nmbr\"}",
      "{\"path\": \"/a\xff.nmbr\"" + bigint + "}",
      nested(129),
      nested(129, "18446744073709551616"),
      nested(50'000),
      nested(50'000, "18446744073709551616"),
  };
  // The long text is valid JSON, so any refusal comes from the arguments text alone.
  const std::string document = "{}";
  for (const std::string& args : cases) {
    SCOPED_TRACE(args.substr(0, 60));
    Answer a;
    a.known = dispatch_with(kShapes, {"save_project", args, false, "projectJson", document}, [&](const CommandReply& r) {
      ++a.answers;
      a.reply = r;
    });
    EXPECT_EQ(a.answers, 1);
    // Every form must get one reply, refused at path, the first key save_project reads.
    EXPECT_EQ(a.reply.value, "invalid args `path` for command `save_project`: command save_project missing required key path");
  }
}

TEST(Dispatcher, ArgumentsNestAsDeepAsTheLimitWhicheverParserReadsThem) {
  for (const std::string_view innermost : {"", "18446744073709551616"}) {
    SCOPED_TRACE(innermost);
    // replace(1, 0, ...) inserts the projectJson key right after the opening brace, so nested(128)
    // becomes a complete save_project call 128 levels deep. With the large integer it is read by
    // the plain parser as well.
    const Answer a = call("save_project", nested(128, innermost).replace(1, 0, R"("projectJson": "{}", )"));
    EXPECT_TRUE(a.reply.ok) << a.reply.value;
  }
}

// The text sent apart is read as it would be inside the JSON text: UTF-8 or refused, a NUL being
// a character like any other (inside the JSON text it is the escape \u0000).
TEST(Dispatcher, ALongTextSentApartIsReadAsTheJsonTextWouldBe) {
  const auto apart = [](std::string_view text) {
    Answer a;
    dispatch_with(kShapes, {"save_project", R"({"path": "/a.nmbr"})", false, "projectJson", text}, [&](const CommandReply& r) {
      ++a.answers;
      a.reply = r;
    });
    return a;
  };
  // The length 9 is given explicitly because the literal holds a NUL, where a char-pointer
  // constructor would stop.
  const std::string with_nul("{\"a\":\"\0\"}", 9);
  EXPECT_EQ(apart(with_nul).reply.value, call("save_project", R"({"path": "/a.nmbr", "projectJson": "{\"a\":\"\u0000\"}"})").reply.value);
  // Each of these raw texts must be refused with one reply, and the refusal is reported at path,
  // the first key, rather than at projectJson.
  for (const std::string_view text : {"{\"a\":\"\xff\"}", "{\"a\":\"\xed\xa0\x80\"}", "{\"a\":\"\xc3\"}"}) {
    const Answer a = apart(text);
    EXPECT_EQ(a.answers, 1);
    EXPECT_EQ(a.reply.value, "invalid args `path` for command `save_project`: command save_project missing required key path");
  }
}

TEST(Dispatcher, NamesMatchExactlyOrNotAtAll) {
  // A change of case, trailing whitespace, an empty name and a prefix all miss. The dispatcher
  // neither folds case, trims names nor matches prefixes.
  for (const char* name : {"Save_project", "save_project ", "", "save", "save_project\n"}) {
    const Answer a = call(name, R"({"path": "p", "projectJson": "{}"})");
    EXPECT_FALSE(a.known) << name;
    EXPECT_EQ(a.answers, 0) << name;
  }
}

TEST(Dispatcher, BytesPayloadNamesTheFirstKey) {
  // With a bytes payload and no JSON text, the error names path, the first key the command reads.
  const Answer a = call("save_project", "", true);
  EXPECT_EQ(a.reply.value,
            "invalid args `path` for command `save_project`: command save_project expected a value for key path "
            "but the IPC call used a bytes payload");
}

}  // namespace
}  // namespace nimbrel
