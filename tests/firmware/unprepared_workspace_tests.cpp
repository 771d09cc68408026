// The firmware commands as in a process whose working folder was never prepared.
#include <gtest/gtest.h>

#include "firmware_image.h"
#include "commands/firmware/bin_status.h"
#include "commands/firmware/import_sprites_from_bin.h"
#include "support/unprepared_workspace.h"

namespace nimbrel {
namespace {

using test_support::UnpreparedWorkspace;

using namespace firmware_test;

// With no prepared folder, the import checks recognition, then the size table, then the offset
// table, and fails on the workspace only once all of them pass, even for count 0; one entry at
// table start 8388608 needs 8388612 bytes.
TEST_F(UnpreparedWorkspace, FirmwareImportChecksImageAndTablesBeforeItNeedsTheFolder) {
  TempFolder dir;
  const auto genuine = dir.write("genuine.bin", genuine_image()).string();
  // flawed.bin has never been signed.
  const auto flawed = dir.write("flawed.bin", unsigned_image()).string();
  testing::internal::CaptureStderr();
  // All five calls run inside the array initializer while stderr is captured, so none of them may
  // log.
  const std::pair<CommandReply, std::string> cases[] = {
      {import_sprites_from_bin(flawed, "0.1.1", 0x2000, 0x1000, 1), "The linked .bin is no longer recognized."},
      {import_sprites_from_bin(genuine, "0.1.1", 0x2000, kBinImageSize, 1),
       "Size table out of bounds: need 8388612 bytes, file has 8388608"},
      {import_sprites_from_bin(genuine, "0.1.1", kBinImageSize, 0x1000, 1),
       "Offset table out of bounds: need 8388612 bytes, file has 8388608"},
      {import_sprites_from_bin(genuine, "0.1.1", 0x2000, 0x1000, 1), "Could not prepare the sprite workspace."},
      {import_sprites_from_bin(genuine, "0.1.1", 0x2000, 0x1000, 0), "Could not prepare the sprite workspace."},
  };
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  for (const auto& [reply, message] : cases) {
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, message);
  }
}

TEST_F(UnpreparedWorkspace, BinStatusNeedsNoFolder) {
  TempFolder dir;
  // bin_status answers a default genuine image without any folder.
  EXPECT_EQ(bin_status(dir.write("genuine.bin", genuine_image()).string(), "0.1.1").value,
            R"({"status":"ok","info":{"binVersion":"1.0.0","minAppVersion":"0.1.1","keyId":1}})");
}

}  // namespace
}  // namespace nimbrel
