// Slot filling, the sprite listing and its JSON replies, on real folders.
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "commands/sprites/sprite_listing.h"
#include "commands/sprites/sprite_names.h"
#include "commands/sprites/sprite_slots.h"
#include "support/png_bytes.h"
#include "temp_folder.h"

namespace nimbrel {
namespace {
namespace fs = std::filesystem;

using test_support::png_of;

// Returns the ids in listing order. On a listing error it records a test failure and returns an
// empty list.
std::vector<uint32_t> ids_in(const fs::path& folder) {
  auto listed = list_sprite_folder(folder);
  EXPECT_TRUE(listed.ok()) << (listed.ok() ? "" : listed.error());
  std::vector<uint32_t> ids;
  if (listed.ok())
    for (const auto& s : listed.value()) ids.push_back(s.id);
  return ids;
}

TEST(SpriteNames, FileEntryAndPackingRules) {
  struct Case {
    std::string_view name;
    std::optional<uint32_t> file_id, packed_id;
  };
  // Per this table, sprite_file_id accepts decimal digits with leading zeros and one optional '+',
  // followed by exactly ".png", up to 4294967295. packed_sprite_id also accepts "7.png.png" as 7.
  const Case cases[] = {
      {"7.png", 7, 7},          {"007.png", 7, 7},     {"+7.png", 7, 7},         {"-7.png", {}, {}},
      {"7 .png", {}, {}},       {"a.png", {}, {}},     {"7.PNG", {}, {}},        {".png", {}, {}},
      {"7.png.png", {}, 7},     {"++7.png", {}, {}},   {"+.png", {}, {}},        {"4294967295.png", 4294967295u, 4294967295u},
      {"4294967296.png", {}, {}}, {"7.txt", {}, {}},   {"7", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sprite_file_id(c.name), c.file_id) << c.name;
    EXPECT_EQ(packed_sprite_id(c.name), c.packed_id) << c.name;
  }
  // A non-digit byte after the digits is refused.
  EXPECT_EQ(packed_sprite_id("7\xff.png"), std::nullopt);

  // Entries must lie under "sprites/", at any depth, and end in digits followed by ".enc". An id
  // of 70000 is read even though it lies above the pool ceiling.
  const std::pair<std::string_view, std::optional<uint32_t>> entries[] = {
      {"sprites/7.enc", 7}, {"sprites/any/7.enc", 7}, {"sprites/", {}},   {"sprites/abc.enc", {}},
      {"sprites/-1.enc", {}}, {"project.enc", {}},    {"other/7.enc", {}}, {"sprites/70000.enc", 70000}};
  for (const auto& [name, id] : entries) EXPECT_EQ(sprite_entry_id(name), id) << name;
}

TEST(SpriteSlots, FillsGapsBelowTheHighestIdOrTheRequestedTop) {
  struct Case {
    std::vector<uint32_t> present;
    uint32_t top;
    std::vector<uint32_t> after;
  };
  // Gaps are filled up to the larger of the highest present id and the top. With {0, 1, 5} and a
  // top of 2, slots 2 to 4 are filled. An empty folder with a top of 0 stays empty.
  const Case cases[] = {
      {{3}, 0, {0, 1, 2, 3}},
      {{}, 0, {}},
      {{}, 1, {0, 1}},
      {{0, 1, 5}, 2, {0, 1, 2, 3, 4, 5}},
      {{}, 2, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    for (auto id : c.present) write_file(folder / (std::to_string(id) + ".png"), png_of(8, 8));
    EXPECT_TRUE(fill_sprite_slots(folder.path(), c.top).ok());
    EXPECT_EQ(ids_in(folder.path()), c.after) << "top " << c.top;
  }
}

// A top of 0 on a missing folder creates nothing; a top of 2 creates the folder and slots 0 to 2.
TEST(SpriteSlots, AMissingFolderIsCreatedOnlyWhenSlotsAreAskedFor) {
  TempFolder parent;
  EXPECT_TRUE(fill_sprite_slots(parent / "ws", 0).ok());
  EXPECT_FALSE(fs::exists(parent / "ws"));
  EXPECT_TRUE(fill_sprite_slots(parent / "ws", 2).ok());
  EXPECT_EQ(ids_in(parent / "ws"), (std::vector<uint32_t>{0, 1, 2}));
}

// Even with a top of 4 billion and a file at 70000, slots are filled only up to 65535. That makes
// 65536 placeholders plus 70000.png, 65537 entries in all.
TEST(SpriteSlots, NeverFillsPastThePoolCeiling) {
  TempFolder folder;
  write_file(folder / "70000.png", png_of(1, 1));
  EXPECT_TRUE(fill_sprite_slots(folder.path(), 4'000'000'000u).ok());
  EXPECT_TRUE(fs::exists(folder / "65535.png"));
  EXPECT_FALSE(fs::exists(folder / "65536.png"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 65537);
}

TEST(SpriteSlots, AFailedPlaceholderNamesTheFirstSlotAndTheRestAreStillTried) {
  TempFolder folder;
  write_file(folder / "3.png", png_of(1, 1));
  // A file-size limit below the placeholder's size makes every write fail part-way (EFBIG).
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit tight = old;
  // Only the soft limit is lowered, so the old limits can be restored right after.
  tight.rlim_cur = 20;
  ::setrlimit(RLIMIT_FSIZE, &tight);
  // Slots 0 to 2 are missing below 3.png. Each slot is tried in turn, with one failure item per
  // slot.
  auto failures = ensure_sprite_slots(folder.path(), 0);
  // Removes any partial files so that fill_sprite_slots sees the same three gaps again.
  for (auto name : {"0.png", "1.png", "2.png"}) fs::remove(folder / name);
  // fill_sprite_slots reduces those failures to one error naming the first slot.
  const auto first = fill_sprite_slots(folder.path(), 0);
  ::setrlimit(RLIMIT_FSIZE, &old);

  ASSERT_TRUE(failures.ok());
  ASSERT_EQ(failures.value().size(), 3u);
  EXPECT_EQ(failures.value()[0].id, 0u);
  EXPECT_EQ(failures.value()[2].id, 2u);
  EXPECT_EQ(failures.value()[0].error, std::nullopt) << "EFBIG has no fixed sentence";
  ASSERT_FALSE(first.ok());
  EXPECT_EQ(first.error(), "Could not fill sprite slot #0.");
}

TEST(SpriteSlots, MapsIoErrorsToTheFixedSentences) {
  const std::pair<int, std::optional<std::string>> cases[] = {
      {ENOSPC, "The drive is out of space."}, {EBUSY, "Another program has the file open."},
      {ENOENT, "The sprite folder is missing."}, {EACCES, "Access was denied."}, {EINVAL, std::nullopt}};
  for (const auto& [code, sentence] : cases) {
    testing::internal::CaptureStderr();
    // Each listed errno maps to its sentence, and EINVAL maps to none. The cause is logged every
    // time as "[nmbr] sprite #id (cause)".
    const auto failure = map_sprite_io_error(9, "the cause", std::error_code(code, std::system_category()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[nmbr] sprite #9 (the cause)\n");
    EXPECT_EQ(failure.id, 9u);
    EXPECT_EQ(failure.error, sentence) << code;
  }
  testing::internal::CaptureStderr();
  // Without an error code there is no sentence, but the cause is still logged.
  EXPECT_EQ(map_sprite_io_error(4, "not an image", std::nullopt).error, std::nullopt);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[nmbr] sprite #4 (not an image)\n");
}

TEST(SpriteListing, ListsSpritesByIdWithTheirHeaderSizes) {
  TempFolder folder;
  write_file(folder / "10.png", png_of(64, 32));
  write_file(folder / "7.png", png_of(1, 2));
  // 7.png and 007.png both parse to id 7, so both are listed. The check below accepts them in
  // either order. Sizes come from the PNG header alone, since png_of writes no image data.
  write_file(folder / "007.png", png_of(3, 4));
  for (auto name : {"-7.png", "a.png", "7.PNG", "notes.txt"}) write_file(folder / name, "not a sprite");
  auto listed = list_sprite_folder(folder.path());
  ASSERT_TRUE(listed.ok());
  std::string json;
  write_sprite_list(json, listed.value());
  EXPECT_TRUE(json == R"([{"id":7,"width":1,"height":2},{"id":7,"width":3,"height":4},{"id":10,"width":64,"height":32}])" ||
              json == R"([{"id":7,"width":3,"height":4},{"id":7,"width":1,"height":2},{"id":10,"width":64,"height":32}])")
      << json;

  TempFolder parent;
  // A missing folder lists as an empty pool.
  EXPECT_EQ(reply_sprite_list(list_sprite_folder(parent / "missing")).value, "[]");
  // A file where the folder should be is no empty pool: the refill would fail on it later.
  write_file(parent / "file", "not a folder");
  testing::internal::CaptureStderr();
  // A plain file where the folder should be is an error, and it is logged.
  EXPECT_FALSE(list_sprite_folder(parent / "file").ok());
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
}

TEST(SpriteListing, ASpriteThatIsNoPngFailsTheListing) {
  TempFolder folder;
  write_file(folder / "0.png", png_of(1, 1));
  write_file(folder / "5.png", "GIF89a, which is no PNG at all");
  testing::internal::CaptureStderr();
  auto reply = reply_sprite_list(list_sprite_folder(folder.path()));
  const auto log = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.value, "Could not read the sprites in that project.");
  // One non-PNG file fails the whole listing with the user sentence; the decoder's reason is
  // logged in parentheses.
  EXPECT_EQ(log, "[nmbr] Could not read the sprites in that project. (not a PNG file: bad signature)\n");
}

TEST(SpriteListing, ListingJsonEscapesThePath) {
  const std::vector<SpriteInfo> sprites{{0, 1, 1}};
  // A backslash and a quote in the path are escaped in the JSON.
  EXPECT_EQ(sprite_listing_json("/tmp/a\\b\"c", sprites),
            R"({"dir":"/tmp/a\\b\"c","sprites":[{"id":0,"width":1,"height":1}]})");
  // The invalid byte 0xff comes out as the UTF-8 encoding of the replacement character U+FFFD.
  EXPECT_EQ(sprite_listing_json("/tmp/\xff", {}), "{\"dir\":\"/tmp/\xef\xbf\xbd\",\"sprites\":[]}");
}

}  // namespace
}  // namespace nimbrel
