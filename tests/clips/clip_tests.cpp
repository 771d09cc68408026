// Clip texts as the page sends them through the dispatcher: sealed, opened again, and every
// kind of clipboard text that is not a clip refused without a diagnostic.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "lib/base64.h"
#include "commands/command_table.h"
#include "support/dispatch.h"
#include "seal/seal.h"

namespace nimbrel {
namespace {

// Turns args into JSON text and dispatches by command name, the same way the page calls commands.
CommandReply call(std::string_view name, const nlohmann::json& args) { return test_support::dispatch(name, args.dump()); }

// The reply value is a JSON string and has to be parsed to get the clip text. EXPECT is used here
// because a function that returns a value cannot use ASSERT.
std::string sealed_clip(const std::string& plaintext) {
  const auto reply = call("seal_clip", {{"plaintext", plaintext}});
  EXPECT_TRUE(reply.ok) << reply.value;
  return nlohmann::json::parse(reply.value).get<std::string>();
}

// Seals directly and adds the prefix without going through the command, so a test can build clips
// sealed for another purpose or holding plaintext that is not UTF-8.
std::string clip_of(std::span<const unsigned char> plaintext, const SealPurpose& purpose) {
  return "NMBR1:" + encode_base64(*seal(plaintext, purpose));
}

// Views the string's characters as unsigned bytes without copying them.
std::span<const unsigned char> bytes(std::string_view s) { return {reinterpret_cast<const unsigned char*>(s.data()), s.size()}; }

TEST(ClipCommands, OpenReturnsExactlyWhatWasSealed) {
  const std::string big(100000, 'x');
  for (const std::string plaintext :
       {std::string(), std::string("{}"), std::string(R"({"kind":"monsters","items":[{"name":"Éclair 🐉"}]})"),
        std::string("nul\0inside", 10), big}) {
    const auto clip = sealed_clip(plaintext);
    // Sealing adds 45 bytes, and base64 turns each started 3 bytes into 4 characters. For "{}", 2
    // + 45 = 47 bytes become 64 characters, and with the 6-character prefix that is 70.
    EXPECT_EQ(clip.size(), 6 + 4 * ((plaintext.size() + 45 + 2) / 3)) << plaintext.size();
    EXPECT_TRUE(clip.starts_with("NMBR1:"));
    const auto opened = call("open_clip", {{"blob", clip}});
    ASSERT_TRUE(opened.ok) << opened.value;
    EXPECT_EQ(nlohmann::json::parse(opened.value).get<std::string>(), plaintext);
  }
}

// Sealing the same plaintext twice must give different texts.
TEST(ClipCommands, EverySealingDrawsAFreshNonce) { EXPECT_NE(sealed_clip("{}"), sealed_clip("{}")); }

TEST(ClipCommands, TextsThatAreNoClipAreRefusedWithTheirReasonAndNothingLogged) {
  const auto clip = sealed_clip("a");  // 46 sealed bytes: the base64 ends in "=="
  ASSERT_TRUE(clip.ends_with("=="));
  std::string with_break = clip;
  // Index 20 of the clip is offset 14 of the base64 part after "NMBR1:", which is the offset the
  // expected message names.
  with_break.insert(20, "\n");
  // Dropping "==" leaves 62 characters, which is not a multiple of 4.
  std::string unpadded = clip.substr(0, clip.size() - 2);
  // The character before "==" carries 4 bits that hold no data; setting one keeps the text valid
  // base64 in every other respect.
  std::string stray_bits = clip;
  // The character just before "==".
  const size_t last = clip.size() - 3;
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // A character's position in the alphabet is its 6-bit value. Correct encoder output leaves the
  // idle low bits at zero, so OR-ing in 1 always changes the character.
  stray_bits[last] = kAlphabet[kAlphabet.find(clip[last]) | 1];
  std::string changed = clip;
  // Swaps one base64 character for another. The text stays valid base64, but the sealed bytes
  // change, so opening must fail.
  changed[40] = changed[40] == 'A' ? 'B' : 'A';
  // 0xE9 is not followed by a continuation byte, so the plaintext is not UTF-8 at byte 2.
  const unsigned char latin1[] = {'{', '"', 0xE9, '"', '}'};
  std::string truncated = sealed_clip("");
  // 40 characters decode to 30 bytes, fewer than the 45 that sealing even empty plaintext
  // produces.
  truncated.resize(6 + 40);

  struct Case {
    const char* what;
    std::string blob;
    std::string rejection;
  };
  // The offsets in these messages count from after the 6-character prefix, which is why the
  // expected values subtract 6. An empty rejection is expected wherever the text decodes but does
  // not unseal.
  const Case cases[] = {
      {"empty", "", "not a sealed clip"},
      {"shorter than the prefix", "NMBR1", "not a sealed clip"},
      {"prefix in lower case", "nmbr1:" + clip.substr(6), "not a sealed clip"},
      {"blank before the prefix", " " + clip, "not a sealed clip"},
      {"line break inside", with_break, "clip is not valid base64: invalid character byte 0x0a at offset 14"},
      {"padding removed", unpadded, "clip is not valid base64: invalid length " + std::to_string(unpadded.size() - 6)},
      {"surplus padding", clip.substr(0, clip.size() - 4) + "A===", "clip is not valid base64: invalid padding"},
      {"data after padding", clip.substr(0, clip.size() - 1) + "A",
       "clip is not valid base64: invalid character 'A' at offset " + std::to_string(clip.size() - 7)},
      {"stray bits in the last character", stray_bits,
       "clip is not valid base64: invalid last character '" + std::string(1, stray_bits[last]) + "' at offset " +
           std::to_string(last - 6)},
      {"prefix alone", "NMBR1:", ""},
      {"one sealed byte changed", changed, ""},
      {"too short to be sealed", truncated, ""},
      {"sealed for a sprite", clip_of(bytes("{}"), SealPurpose::sprite(7)), ""},
      {"sealed for a project", clip_of(bytes("{}"), SealPurpose::project()), ""},
      {"plaintext not UTF-8", clip_of(latin1, SealPurpose::clip()),
       "clip is not valid UTF-8: invalid UTF-8 sequence starting at byte 2"},
  };
  // Stderr is captured for each case to show that a refusal never logs anything.
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    const auto reply = call("open_clip", {{"blob", c.blob}});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
    EXPECT_FALSE(reply.ok) << c.what;
    EXPECT_EQ(reply.value, c.rejection) << c.what;
  }
}

// A wrong key name and a value of the wrong type are both refused before the command runs. rfind
// with position 0 checks only the prefix of the message.
TEST(ClipCommands, ArgumentsAreReadByTheirKeys) {
  EXPECT_EQ(call("seal_clip", {{"text", "{}"}}).value,
            "invalid args `plaintext` for command `seal_clip`: command seal_clip missing required key plaintext");
  EXPECT_EQ(call("open_clip", {{"blob", 5}}).value.rfind("invalid args `blob` for command `open_clip`: ", 0), 0u);
}

TEST(Base64, MatchesTheStandardVectorsBothWays) {
  const std::pair<std::string, std::string> vectors[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"}};
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(encode_base64(bytes(plain)), encoded);
    const auto decoded = decode_base64_strict(encoded);
    ASSERT_TRUE(decoded.ok()) << encoded;
    EXPECT_EQ(std::string(decoded.value().begin(), decoded.value().end()), plain);
  }
  // Refused inputs: idle bits that are set, padding that is missing, surplus or in the middle,
  // characters outside the alphabet, and an embedded blank.
  for (const char* bad : {"Zh==", "Zm9=", "Zg=", "Zg", "Z===", "====", "Zg==Zg==", "Zm9v-A==", "Zm 9v"})
    EXPECT_FALSE(decode_base64_strict(bad).ok()) << bad;
}

}  // namespace
}  // namespace nimbrel
