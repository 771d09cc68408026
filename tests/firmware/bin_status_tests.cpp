// bin_status through the dispatcher, as the page calls it, on image files written to disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "../sprites/sprite_test_support.h"
#include "firmware_image.h"
#include "commands/command_table.h"
#include "support/dispatch.h"

namespace nimbrel {
namespace {

using namespace firmware_test;

// Sends bin_status its arguments as one JSON object, the way the page does; the default app
// version 0.1.1 equals the minimum app version a default BlockFields writes, so a default genuine
// image reports ok.
CommandReply status_of(const fs::path& path, const std::string& app_version = "0.1.1") {
  const std::string args = nlohmann::json{{"path", path.string()}, {"appVersion", app_version}}.dump();
  return test_support::dispatch("bin_status", args);
}

// The reply's JSON text; every outcome resolves.
std::string status_text(const fs::path& path, const std::string& app_version = "0.1.1") {
  const auto reply = status_of(path, app_version);
  // A rejection would carry its message in value, which is printed beside the failure.
  EXPECT_TRUE(reply.ok) << reply.value;
  return reply.value;
}

// A folder, an absent name, an empty path and a named pipe each report missing rather than
// unsigned.
TEST(BinStatus, PathsThatAreNoRegularFileAreMissing) {
  TempFolder dir;
  EXPECT_EQ(status_text(dir.path()), R"({"status":"missing"})");
  EXPECT_EQ(status_text(dir.path() / "absent.bin"), R"({"status":"missing"})");
  EXPECT_EQ(status_text(""), R"({"status":"missing"})");
  // If the pipe cannot be made, the last check would only repeat the absent-file case.
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.bin").c_str(), 0600), 0);
  EXPECT_EQ(status_text(dir.path() / "pipe.bin"), R"({"status":"missing"})");
}

TEST(BinStatus, FilesThatAreNotGenuineAreUnsigned) {
  TempFolder dir;
  Bytes genuine = genuine_image();
  // One byte short and one byte long: the image is 8388608 bytes, so any other length is refused
  // whatever the signature says.
  Bytes short_one(genuine.begin(), genuine.end() - 1);
  Bytes long_one = genuine;
  long_one.push_back(0);
  Bytes flipped = genuine;
  // Flipping bit 2 of a byte after signing leaves the signature stale.
  flipped[1234567] ^= 4;
  Bytes reserved = unsigned_image();
  // A nonzero byte inside the reserved zero run, then signed again: the signature holds, yet the
  // image is still refused.
  reserved[kBlock + 24 + 5] = 1;
  sign(reserved);
  const std::pair<const char*, Bytes> cases[] = {
      {"8388607 bytes", short_one}, {"8388609 bytes", long_one}, {"empty", {}},
      {"flipped byte", flipped},    {"reserved byte set", reserved}, {"never signed", unsigned_image()},
  };
  for (const auto& [what, bytes] : cases)
    EXPECT_EQ(status_text(dir.write("image.bin", bytes)), R"({"status":"unsigned"})") << what;
}

// The folder gets mode 0755 so the dropped process can reach the file, and the file gets no
// permissions; a process that kept root could read it anyway, hence the skip when privileges
// cannot be dropped.
TEST(BinStatus, UnreadableFileIsUnsigned) {
  TempFolder dir;
  fs::permissions(dir.path(), fs::perms(0755));
  const auto path = dir.write("locked.bin", genuine_image());
  fs::permissions(path, fs::perms::none);
  const auto reply = sprite_test::run_without_privileges([&] { return status_of(path); });
  if (!reply) GTEST_SKIP() << sprite_test::kCannotDropPrivileges;
  // A regular file that cannot be read reports unsigned, not missing.
  EXPECT_EQ(reply->value, R"({"status":"unsigned"})");
}

struct StatusCase {
  BlockFields fields;
  const char* app_version;
  const char* reply;
};

// Equal app and minimum versions pass; 1.10.0 prints its minor as 10; a bin version of 0.0.0 gives
// binTooOld even though its minimum of 9.9.9 is also above the app; an app version that is not a
// version passes when the minimum is 0.0.0.
TEST(BinStatus, GenuineImagesReportTheirVersionsAndVerdict) {
  const StatusCase cases[] = {
      {{{1, 2, 0}, {0, 1, 1}}, "0.1.1", R"({"status":"ok","info":{"binVersion":"1.2.0","minAppVersion":"0.1.1","keyId":1}})"},
      {{{1, 2, 0}, {0, 2, 0}}, "0.1.1", R"({"status":"appTooOld","info":{"binVersion":"1.2.0","minAppVersion":"0.2.0","keyId":1}})"},
      {{{1, 10, 0}, {0, 1, 1}}, "0.1.0", R"({"status":"appTooOld","info":{"binVersion":"1.10.0","minAppVersion":"0.1.1","keyId":1}})"},
      {{{0, 0, 0}, {9, 9, 9}}, "0.1.1", R"({"status":"binTooOld","info":{"binVersion":"0.0.0","minAppVersion":"9.9.9","keyId":1}})"},
      {{{3, 0, 7}, {0, 0, 0}}, "no version", R"({"status":"ok","info":{"binVersion":"3.0.7","minAppVersion":"0.0.0","keyId":1}})"},
  };
  TempFolder dir;
  for (const auto& c : cases) EXPECT_EQ(status_text(dir.write("image.bin", genuine_image(c.fields)), c.app_version), c.reply);
}

TEST(BinStatus, ImageSignedByAnIndependentSignerIsGenuine) {
  TempFolder dir;
  const auto path = dir.write("node-signed.bin", unsigned_image({{2, 0, 1}, {0, 1, 1}}));
  const std::string command = "node " NIMBREL_TEST_DATA_DIR "/sign_image.mjs " NIMBREL_TEST_DATA_DIR "/test-key.json " +
                              path.string() + " " + std::to_string(kSignature);
  // Needs node on the path; a failing command stops the test and prints the command line.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(status_text(path), R"({"status":"ok","info":{"binVersion":"2.0.1","minAppVersion":"0.1.1","keyId":1}})");
  // The two signers agree byte for byte: Ed25519 signatures are deterministic.
  Bytes ours = unsigned_image({{2, 0, 1}, {0, 1, 1}});
  // Comparing whole files checks the signature bytes along with every other byte.
  EXPECT_EQ(read_bytes(path), sign(ours));
}

TEST(BinStatus, MissingOrMistypedArgumentsReject) {
  CommandReply answer;
  answer = test_support::dispatch("bin_status", R"({"path":"x"})");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "invalid args `appVersion` for command `bin_status`: command bin_status missing required key appVersion");
  answer = test_support::dispatch("bin_status", R"({"path":5,"appVersion":"0.1.1"})");
  EXPECT_FALSE(answer.ok);
  // rfind at position 0 is a starts-with test: only the prefix of the type error is pinned.
  EXPECT_EQ(answer.value.rfind("invalid args `path` for command `bin_status`: ", 0), 0u) << answer.value;
}

// Missing, unsigned and ok outcomes each leave stderr empty.
TEST(BinStatus, WritesNoDiagnostics) {
  TempFolder dir;
  testing::internal::CaptureStderr();
  status_text(dir.path() / "absent.bin");
  status_text(dir.write("bad.bin", unsigned_image()));
  status_text(dir.write("good.bin", genuine_image()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace nimbrel
