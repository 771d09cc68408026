// The sprite commands as in a process whose working folder was never prepared.
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/sprites/sprite_commands.h"
#include "support/unprepared_workspace.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

using test_support::UnpreparedWorkspace;

const fs::path kImageData = fs::path(NIMBREL_SOURCE_DIR) / "tests/image/data";
constexpr const char* kUnprepared = "Could not prepare the sprite workspace.";

// Checks that the command was rejected and that the reply carries exactly the given sentence.
void expect_rejection(const CommandReply& reply, const std::string& message) {
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.value, message);
}

}  // namespace

// Every command that writes is rejected with the same sentence when no working folder was
// prepared.
TEST_F(UnpreparedWorkspace, EveryWritingCommandRejectsWithoutADiagnostic) {
  const auto image = (kImageData / "pattern.png").string();
  testing::internal::CaptureStderr();
  expect_rejection(add_sprite_placeholder(0), kUnprepared);
  expect_rejection(add_sprite_placeholders({0}), kUnprepared);
  expect_rejection(delete_sprites({0}), kUnprepared);
  expect_rejection(clear_sprite_workspace(3), kUnprepared);
  expect_rejection(import_sprite_file(0, image), kUnprepared);
  // "Egg" is not a known type, yet the reply is the workspace rejection, so the folder is checked
  // first.
  expect_rejection(import_sprite_sheet(image, "Egg", 0), kUnprepared);  // before the type is looked at
  expect_rejection(import_sprite_folder(kImageData.string()), kUnprepared);
  expect_rejection(export_sprites_to_folder(fs::temp_directory_path().string(), "X"), kUnprepared);
  // An empty capture shows that these rejections log nothing.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(UnpreparedWorkspace, ImagesAreReadFirstAndInspectionNeedsNoFolder) {
  testing::internal::CaptureStderr();
  // A missing image gives the read error, so the image is read before the folder is needed.
  expect_rejection(import_sprite_file(0, (kImageData / "absent.png").string()), "Could not read that image.");
  expect_rejection(import_sprite_sheet((kImageData / "absent.png").string(), "egg", 0), "Could not read that image.");
  testing::internal::GetCapturedStderr();
  // Inspecting a folder works without a prepared working folder. The reply begins with no valid
  // ids and lists animated.apng among the bad names.
  const auto inspection = inspect_sprite_folder(kImageData.string());
  ASSERT_TRUE(inspection.ok) << inspection.value;
  EXPECT_EQ(inspection.value.rfind(R"({"validIds":[],"badNames":["animated.apng",)", 0), 0u) << inspection.value;
}
