// import_sprites_from_bin through the dispatcher: small sprite packs inside real signed images,
// unpacked into the real working folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "../sprites/sprite_test_support.h"
#include "commands/firmware/import_sprites_from_bin.h"
#include "commands/firmware/sprite_pack.h"
#include "firmware_image.h"
#include "commands/command_table.h"
#include "support/dispatch.h"

namespace nimbrel {
namespace {

using namespace firmware_test;
using sprite_test::ids_of;
using sprite_test::is_placeholder;
using sprite_test::read_sprite;
using sprite_test::workspace;

// One sprite of a built pack: its size and RGB565 pixels, which pack_image writes right after the
// previous sprite's pixels even when offset is set, so an override points the table elsewhere
// while those bytes stay in the file.
struct PackSprite {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint16_t> pixels;
  std::optional<int32_t> offset;  // in place of where the pixels were put
};

// A built image together with the base and size table an import must be told; pack_image fills all
// three.
struct PackImage {
  Bytes bytes;
  uint32_t base = 0x2000;
  uint32_t size_table = 0x1000;
};

// A genuine image holding `sprites` as a pack: sizes at `size_table`, offsets at `base`, the
// pixels right behind the offset table.
PackImage pack_image(const std::vector<PackSprite>& sprites, uint32_t base = 0x2000, uint32_t size_table = 0x1000,
                     const BlockFields& fields = {}) {
  PackImage pack{unsigned_image(fields), base, size_table};
  // at is an absolute file position: pixels start right after the offset table, so three sprites
  // at base 0x2000 start at 0x200C and sprite 0's entry is 12.
  size_t at = base + 4 * sprites.size();
  for (size_t i = 0; i < sprites.size(); ++i) {
    const auto& s = sprites[i];
    // Each size entry packs the width into the low 16 bits and the height into the high 16,
    // little-endian.
    put_u32(pack.bytes, size_table + 4 * i, uint32_t{s.width} | uint32_t{s.height} << 16);
    // Offsets are stored relative to base; a negative override keeps its two's-complement bits, so
    // -1 is stored as 0xFFFFFFFF.
    put_u32(pack.bytes, base + 4 * i, uint32_t(s.offset ? *s.offset : int32_t(at - base)));
    for (const uint16_t pixel : s.pixels) {
      put_u16(pack.bytes, at, pixel);
      at += 2;
    }
  }
  // Signing comes last, after every table and pixel is in place, so the result is genuine.
  sign(pack.bytes);
  return pack;
}

CommandReply import(const fs::path& path, uint64_t base, uint64_t size_table, uint64_t count,
                    const std::string& app_version = "0.1.1") {
  // The keys are the ones the dispatcher reads for this command: binPath, appVersion, base,
  // sizeTable and count.
  const std::string args = nlohmann::json{{"binPath", path.string()}, {"appVersion", app_version}, {"base", base},
                                          {"sizeTable", size_table}, {"count", count}}
                               .dump();
  return test_support::dispatch("import_sprites_from_bin", args);
}

CommandReply import(const TempFolder& dir, const PackImage& pack, uint64_t count, const std::string& app_version = "0.1.1") {
  // Writes the pack to firmware.bin, replacing any earlier one in the folder, and passes the
  // pack's own base and size table.
  return import(dir.write("firmware.bin", pack.bytes), pack.base, pack.size_table, count, app_version);
}

// A pack large enough that encoding it outlasts the signature check: `count` sprites of 64 x 64,
// sprite i filled with the colour i.
std::vector<PackSprite> large_pack(uint16_t count) {
  std::vector<PackSprite> sprites;
  // Each sprite holds 8192 bytes of pixels; its colour is i + 1, so sprite 0 is 0x0001 and no two
  // sprites share a colour.
  for (uint16_t i = 0; i < count; ++i) sprites.push_back({64, 64, std::vector<uint16_t>(64 * 64, uint16_t(i + 1))});
  return sprites;
}

std::map<std::string, Bytes> workspace_files() {
  std::map<std::string, Bytes> files;
  // Keyed by file name in a map, so two snapshots compare equal whatever order the directory lists
  // the files in.
  for (const auto& entry : fs::directory_iterator(workspace())) files[entry.path().filename()] = read_bytes(entry.path());
  return files;
}

using Rgba = std::vector<uint8_t>;

using SpritePackImport = sprite_test::SpriteCommandTest;

TEST_F(SpritePackImport, UnpacksEachSpriteWithItsColoursAndSize) {
  TempFolder dir;
  const auto pack = pack_image({
      {2, 1, {0xF800, 0x07E0}},
      {0, 0, {}},
      {3, 2, {0x001F, 0xFFFF, 0x0000, 0x0020, 0x8410, 0x07E1}},
      {0, 3, {}},
      {2, 0, {}},
  });
  testing::internal::CaptureStderr();
  const auto reply = import(dir, pack, 5);
  // A successful import logs nothing.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(reply.ok) << reply.value;
  // Zero sides come back as 1: 0 x 0 becomes 1 x 1, 0 x 3 becomes 1 x 3 and 2 x 0 becomes 2 x 1.
  EXPECT_EQ(reply.value, R"([{"id":0,"width":2,"height":1},{"id":1,"width":1,"height":1},{"id":2,"width":3,"height":2},)"
                         R"({"id":3,"width":1,"height":3},{"id":4,"width":2,"height":1}])");

  // 0xF800 expands to opaque red, while 0x07E0 comes back green with alpha 0.
  EXPECT_EQ(read_sprite(0).pixels, (Rgba{255, 0, 0, 255, 0, 255, 0, 0}));
  // Five- and six-bit channels are widened by repeating their top bits: 0x8410 has red 16 and
  // green 32, giving 132 and 130; 0x0020 gives green 4; and 0x07E1, one blue step from 0x07E0,
  // stays opaque with blue 8.
  EXPECT_EQ(read_sprite(2).pixels, (Rgba{0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255,  //
                                         0, 4, 0, 255, 132, 130, 132, 255, 0, 255, 8, 255}));
  for (const uint32_t id : {1u, 3u, 4u}) {
    const auto sprite = read_sprite(id);
    // Sprites with a zero side hold no pixels of their own and read back as all-zero, fully
    // transparent pixels.
    EXPECT_EQ(sprite.pixels, Rgba(sprite.pixels.size(), 0)) << "sprite " << id << " is fully transparent";
  }
}

TEST_F(SpritePackImport, ReplacesThePackIdsKeepsTheOthersAndFillsGaps) {
  sprite_test::fill_workspace(6);
  sprite_test::write_png(workspace() / "9.png", sprite_test::solid(5, 5, {1, 2, 3, 255}));
  TempFolder dir;
  const auto reply = import(dir, pack_image({{1, 1, {0xFFFF}}, {1, 1, {0xFFFF}}, {4, 1, {0, 0, 0, 0}}}), 3);
  ASSERT_TRUE(reply.ok) << reply.value;
  const auto sprites = nlohmann::json::parse(reply.value);
  // The reply lists every id in the folder from 0 to 9, not just the three imported.
  EXPECT_EQ(ids_of(sprites), sprite_test::range(0, 9));
  // dump sorts the keys, unlike the raw reply text above, because nlohmann::json keeps objects in
  // a sorted map by default.
  EXPECT_EQ(sprites[2].dump(), R"({"height":1,"id":2,"width":4})");
  EXPECT_EQ(read_sprite(3).width, 2u) << "ids beyond the pack stay as they were";
  // Ids between the filled workspace and 9.png become placeholders once the import is done.
  for (uint32_t id = 6; id <= 8; ++id) EXPECT_TRUE(is_placeholder(id)) << id;
  EXPECT_EQ(read_sprite(9).width, 5u);
}

TEST_F(SpritePackImport, BoundsThatJustFitPass) {
  TempFolder dir;
  // Tables ending exactly at the end of the file.
  sprite_test::write_png(workspace() / "2.png", sprite_test::solid(3, 3, {1, 1, 1, 255}));
  // Count 0 with both tables starting at the file's end needs exactly the file's 8388608 bytes, so
  // it passes.
  const auto empty = import(dir.write("a.bin", genuine_image()), kBinImageSize, kBinImageSize, 0);
  ASSERT_TRUE(empty.ok) << empty.value;
  EXPECT_EQ(ids_of(nlohmann::json::parse(empty.value)), sprite_test::range(0, 2)) << "gaps are filled even for no sprites";

  // An offset of -1 from a base of 16 is position 15; a 1 x 1 sprite whose pixel is the last two bytes.
  PackImage pack = pack_image({{0, 0, {}, -1}, {1, 1, {}, int32_t(kBinImageSize - 2 - 16)}}, 16);
  // The pixel goes in after pack_image has signed, so the image has to be signed again.
  put_u16(pack.bytes, kBinImageSize - 2, 0xF800);
  sign(pack.bytes);
  const auto reply = import(dir, pack, 2);
  ASSERT_TRUE(reply.ok) << reply.value;
  EXPECT_EQ(read_sprite(1).pixels, (Rgba{255, 0, 0, 255}));
}

// A label, an action run in a fresh folder, and the exact reply text the action must give.
struct Refusal {
  const char* what;
  std::function<CommandReply(const TempFolder&)> run;
  std::string message;
};

// Every refusal before the pack is unpacked leaves the working folder as it was and logs nothing.
TEST_F(SpritePackImport, RefusalsLeaveTheFolderUntouched) {
  // Every image that fails recognition gets this one sentence, whether it was changed, is too new
  // for the editor or carries version 0.0.0.
  const std::string not_recognized = "The linked .bin is no longer recognized.";
  // Builds a fresh pack on each call: three sprites at base 0x2000, so their pixels start at
  // 0x200C.
  const auto three = [] { return pack_image({{1, 1, {0x1234}}, {2, 2, {1, 2, 3, 4}}, {0, 0, {}}}); };
  // Table needs are the start plus four bytes per entry, in 64 bits: 4294967295 entries at
  // 4294967295 need 5 x 4294967295 = 21474836475 bytes. A negative position is base plus offset,
  // so INT32_MIN at 0x2000 is -2147475456. The widest sprite needs 65535 x 65535 x 2 = 8589672450
  // bytes, and count 65537 reaches id 65536.
  const Refusal cases[] = {
      {"no file", [](const TempFolder& d) { return import(d.path() / "absent.bin", 0x2000, 0x1000, 1); }, not_recognized},
      {"a folder", [](const TempFolder& d) { return import(d.path(), 0x2000, 0x1000, 1); }, not_recognized},
      {"one byte short",
       [](const TempFolder& d) {
         Bytes b = genuine_image();
         b.pop_back();
         // pop_back drops the last byte after signing, leaving 8388607 bytes.
         return import(d.write("short.bin", b), 0x2000, 0x1000, 1);
       },
       not_recognized},
      {"flipped byte",
       [&](const TempFolder& d) {
         PackImage p = three();
         // 0x200C is the first pixel byte of sprite 0.
         p.bytes[0x2000 + 12] ^= 1;
         return import(d, p, 3);
       },
       not_recognized},
      // The sprites are encoded while the signature is checked: neither what they encode into
      // nor where the pack breaks may reach the folder or the reply of an image that changed.
      {"changed image with a large pack",
       [](const TempFolder& d) {
         PackImage p = pack_image(large_pack(400));
         p.bytes[kBinImageSize - 1] ^= 1;
         return import(d, p, 400);
       },
       not_recognized},
      {"changed image whose sprite lies past the end",
       [](const TempFolder& d) {
         PackImage p = pack_image({{1, 1, {0xFFFF}}, {2, 2, {}, int32_t(kBinImageSize - 7 - 0x2000)}});
         // 0x1008 would be a third size entry, beyond this two-entry table; changing it still
         // changes the image, and the recognition refusal wins over sprite 1 lying 7 bytes before
         // the end.
         p.bytes[0x1000 + 8] ^= 1;
         return import(d, p, 2);
       },
       not_recognized},
      {"editor too old", [&](const TempFolder& d) { return import(d, three(), 3, "0.1.0"); }, not_recognized},
      {"image version 0.0.0",
       [](const TempFolder& d) { return import(d, pack_image({{1, 1, {0}}}, 0x2000, 0x1000, {{0, 0, 0}, {0, 0, 0}}), 1); },
       not_recognized},
      {"size table past the end, no sprites",
       [](const TempFolder& d) { return import(d.write("a.bin", genuine_image()), 0, kBinImageSize + 1, 0); },
       "Size table out of bounds: need 8388609 bytes, file has 8388608"},
      {"size table of 2^32 - 1 entries",
       [](const TempFolder& d) { return import(d.write("a.bin", genuine_image()), 0, 4294967295u, 4294967295u); },
       "Size table out of bounds: need 21474836475 bytes, file has 8388608"},
      {"offset table past the end",
       [](const TempFolder& d) { return import(d.write("a.bin", genuine_image()), kBinImageSize - 11, 0, 3); },
       "Offset table out of bounds: need 8388609 bytes, file has 8388608"},
      {"negative position",
       [](const TempFolder& d) { return import(d, pack_image({{0, 0, {}, -1}}, 0), 1); },
       "Sprite 0: negative pixel offset -1"},
      {"most negative offset",
       [](const TempFolder& d) { return import(d, pack_image({{0, 0, {}, INT32_MIN}}, 0x2000), 1); },
       "Sprite 0: negative pixel offset -2147475456"},
      {"pixels past the end",
       [](const TempFolder& d) { return import(d, pack_image({{2, 2, {}, int32_t(kBinImageSize - 7 - 0x2000)}}), 1); },
       "Sprite 0: pixel data out of bounds (need 8 bytes at offset 8388601)"},
      {"widest sprite past the end",
       [](const TempFolder& d) { return import(d, pack_image({{65535, 65535, {}, 0}}), 1); },
       "Sprite 0: pixel data out of bounds (need 8589672450 bytes at offset 8192)"},
      {"ids above 65535",
       [](const TempFolder& d) { return import(d.write("a.bin", genuine_image()), 0x2000, 0x1000, 65537); },
       "Sprite id 65536 is above the highest sprite id 65535."},
  };
  // Two sprites give each case something it could disturb; every case is compared against this
  // snapshot.
  sprite_test::fill_workspace(2);
  const auto before = workspace_files();
  for (const auto& c : cases) {
    TempFolder dir;
    testing::internal::CaptureStderr();
    const auto reply = c.run(dir);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
    EXPECT_FALSE(reply.ok) << c.what;
    EXPECT_EQ(reply.value, c.message) << c.what;
    EXPECT_EQ(workspace_files(), before) << c.what;
  }
}

TEST_F(SpritePackImport, SpriteOutOfBoundsKeepsTheSpritesBeforeItAndFillsNothing) {
  // 7.png sits above the pack, so gap filling would have made placeholders 1 to 6.
  sprite_test::write_png(workspace() / "7.png", sprite_test::solid(3, 3, {1, 1, 1, 255}));
  TempFolder dir;
  // Sprite 1 is 1 x 2 and needs 4 bytes from 8388605, one byte past the 8388608-byte file; sprite
  // 0 is written as white first.
  const auto reply = import(dir, pack_image({{1, 1, {0xFFFF}}, {1, 2, {}, int32_t(kBinImageSize - 3 - 0x2000)}}), 2);
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.value, "Sprite 1: pixel data out of bounds (need 4 bytes at offset 8388605)");
  EXPECT_EQ(read_sprite(0).pixels, (Rgba{255, 255, 255, 255}));
  // Only 0.png and 7.png remain: a broken import keeps what it wrote but fills no gaps.
  EXPECT_EQ(workspace_files().size(), 2u) << "no placeholders for 1 to 6";
}

// Sprites encoded before the signature check ends are written once it has passed, in order, with
// the rest; a sprite out of bounds still stops the import after the ones before it.
TEST_F(SpritePackImport, LargePackIsWrittenWholeUpToWhereItBreaks) {
  TempFolder dir;
  const auto whole = import(dir, pack_image(large_pack(400)), 400);
  ASSERT_TRUE(whole.ok) << whole.value;
  EXPECT_EQ(ids_of(nlohmann::json::parse(whole.value)), sprite_test::range(0, 399));
  for (const uint32_t id : {0u, 150u, 399u}) {
    const auto sprite = read_sprite(id);
    // The last four bytes are the sprite's final pixel, which must be colour id + 1 widened to
    // RGBA.
    const auto colour = expand_rgb565(uint16_t(id + 1));
    EXPECT_EQ(sprite.width, 64u);
    EXPECT_TRUE(std::equal(colour.begin(), colour.end(), sprite.pixels.end() - 4)) << "sprite " << id;
  }

  sprite_test::empty_workspace();
  auto sprites = large_pack(300);
  // Sprite 299's position is exactly the file's end, 8388608, so none of its 8192 bytes fit.
  sprites.back().offset = int32_t(kBinImageSize - 0x2000);
  const auto broken = import(dir, pack_image(sprites), 300);
  EXPECT_EQ(broken.value, "Sprite 299: pixel data out of bounds (need 8192 bytes at offset 8388608)");
  // The workspace was emptied first, so the 299 files are sprites 0 to 298.
  EXPECT_EQ(workspace_files().size(), 299u);
  // Sprite 298 holds colour 299; only the first channel is compared.
  EXPECT_EQ(read_sprite(298).pixels[0], expand_rgb565(299)[0]);
}

TEST_F(SpritePackImport, ArgumentsAreReadInOrderBeforeAnythingRuns) {
  // An empty object reports binPath, the first key read; a missing sizeTable is reported while
  // count is present, and a missing count while sizeTable is present.
  const std::pair<const char*, const char*> cases[] = {
      {"{}", "invalid args `binPath` for command `import_sprites_from_bin`: command import_sprites_from_bin missing required key binPath"},
      {R"({"binPath":"x","appVersion":"0.1.1","base":1,"count":2})",
       "invalid args `sizeTable` for command `import_sprites_from_bin`: command import_sprites_from_bin missing required key sizeTable"},
      {R"({"binPath":"x","appVersion":"0.1.1","base":1,"sizeTable":2})",
       "invalid args `count` for command `import_sprites_from_bin`: command import_sprites_from_bin missing required key count"},
  };
  for (const auto& [args, message] : cases) {
    CommandReply answer;
    answer = test_support::dispatch("import_sprites_from_bin", args);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, message);
  }
  CommandReply answer;
  // The file x does not exist, yet an argument error is what comes back, because base is -1.
  answer = test_support::dispatch("import_sprites_from_bin",
                                  R"({"binPath":"x","appVersion":"0.1.1","base":-1,"sizeTable":0,"count":0})");
  EXPECT_EQ(answer.value.rfind("invalid args `base` for command `import_sprites_from_bin`: ", 0), 0u) << answer.value;
}

TEST_F(SpritePackImport, UnwritableFolderRejectsWithTheWriteSentenceAndLogsTheCause) {
  TempFolder dir;
  const auto path = dir.write("firmware.bin", pack_image({{1, 1, {0xFFFF}}}).bytes);
  // 0755 lets the dropped process into the folder, and 0555 makes the workspace read-only.
  fs::permissions(dir.path(), fs::perms(0755));
  fs::permissions(workspace(), fs::perms(0555));
  testing::internal::CaptureStderr();
  const auto reply = sprite_test::run_without_privileges([&] { return import(path, 0x2000, 0x1000, 1); });
  // stderr is collected before the skip, so the capture is closed on every path.
  const std::string diagnostics = testing::internal::GetCapturedStderr();
  if (!reply) GTEST_SKIP() << sprite_test::kCannotDropPrivileges;
  EXPECT_FALSE(reply->ok);
  EXPECT_EQ(reply->value, "Could not write the sprite.");
  // The log line starts with the same sentence and carries the cause in parentheses.
  EXPECT_EQ(diagnostics.rfind("[nmbr] Could not write the sprite. (", 0), 0u) << diagnostics;
}

}  // namespace
}  // namespace nimbrel
