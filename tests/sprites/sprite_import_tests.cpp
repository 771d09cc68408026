/*
 * Exercises the sprite import commands against the shared working folder that SpriteCommandTest
 * empties before each test. The tests cover single-file import, sheet import for each sheet type,
 * worded refusals, and how writes behave when they are interrupted or redirected. Each test calls
 * a command and then checks its reply through value_of or error_of. It also checks the files left
 * behind, using read_sprite, is_placeholder and frame_of. Sheets come from `sheet`, which paints
 * frame k with red value k, so frame_of can tell which cell each written sprite was cut from.
 */
#include <sys/resource.h>

#include <csignal>

#include "commands/sprites/sprite_commands.h"
#include "sprite_test_support.h"

using namespace sprite_test;
using namespace nimbrel;

namespace {

// NIMBREL_SOURCE_DIR must be defined by the build, so these fixture images are read from the
// source tree rather than from the build folder.
const fs::path kImageData = fs::path(NIMBREL_SOURCE_DIR) / "tests/image/data";

// A sheet whose frame k is filled with the colour (k, 100, 200, 255), laid out as given.
RgbaImage sheet(uint32_t cell, uint32_t columns, uint32_t rows) {
  // size_t{cell} widens the product before it can overflow 32 bits; for example, a 48-pixel cell
  // in 3 × 1 gives 144 × 48 pixels and 27648 bytes.
  RgbaImage image{cell * columns, cell * rows, std::vector<uint8_t>(size_t{cell} * columns * cell * rows * 4)};
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x) {
      // Frames are numbered row by row. With cell 48 and 3 columns, pixel (100, 60) gets k = (60 /
      // 48) * 3 + 100 / 48 = 3 + 2 = 5. Only the low byte of k is stored, so frame numbers must
      // stay below 256; the cases here reach 14.
      const uint32_t k = (y / cell) * columns + x / cell;
      uint8_t* p = &image.pixels[(size_t{y} * image.width + x) * 4];
      p[0] = uint8_t(k), p[1] = 100, p[2] = 200, p[3] = 255;
    }
  return image;
}

// The frame number a sprite was cut from, read from its colour; the sprite must be one flat square.
int frame_of(uint32_t id, uint32_t cell) {
  const auto image = read_sprite(id);
  EXPECT_EQ(image.width, cell);
  EXPECT_EQ(image.height, cell);
  // Steps four bytes at a time, so only the red byte of each pixel is compared. A sprite cut
  // across two frames returns -1 instead of a frame number.
  for (size_t i = 0; i < image.pixels.size(); i += 4)
    if (image.pixels[i] != image.pixels[0]) return -1;
  return image.pixels[0];
}

}  // namespace

using SpriteImport = SpriteCommandTest;

TEST_F(SpriteImport, FileBecomesAnEightBitRgbaSpriteAndGapsArePlaceholders) {
  // Importing at id 2 into an empty folder also writes 1 × 1 placeholders at ids 0 and 1, and the
  // reply lists all three sprites.
  const auto sprites = value_of(import_sprite_file(2, (kImageData / "pattern16.tiff").string()));
  EXPECT_EQ(sprites.dump(), R"([{"id":0,"width":1,"height":1},{"id":1,"width":1,"height":1},{"id":2,"width":4,"height":3}])");
  const auto expected = load_image(kImageData / "pattern.png", 512);
  ASSERT_TRUE(expected.ok());
  EXPECT_EQ(read_sprite(2).pixels, std::get<RgbaImage>(expected.value()).pixels);
  std::ifstream in(workspace() / "2.png", std::ios::binary);
  std::string head(26, '\0');
  in.read(head.data(), 26);
  // A PNG has an 8-byte signature, a 4-byte chunk length, "IHDR" and 4 bytes each of width and
  // height, so bytes 24 and 25 are the bit depth and colour type. The values 8 and 6 mean 8-bit
  // RGBA.
  EXPECT_EQ(head[24], 8);
  EXPECT_EQ(head[25], 6);
}

TEST_F(SpriteImport, UnreadableFilesAreWordedAndLogged) {
  TempDir dir;
  // Each of these files is refused: PNG content under a .jpg name, an .avif name, a name with no
  // extension, and a file that does not exist.
  fs::copy_file(kImageData / "pattern.png", dir / "png-content.jpg");
  fs::copy_file(kImageData / "pattern.png", dir / "x.avif");
  fs::copy_file(kImageData / "pattern.png", dir / "noextension");
  for (const char* name : {"png-content.jpg", "x.avif", "noextension", "absent.png"}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(error_of(import_sprite_file(0, (dir / name).string())), "Could not read that image.") << name;
    const auto diagnostics = testing::internal::GetCapturedStderr();
    // rfind(..., 0) == 0 is a prefix test. The log line must begin with the user sentence,
    // followed by the cause in parentheses.
    EXPECT_EQ(diagnostics.rfind("[nmbr] Could not read that image. (", 0), 0u) << diagnostics;
  }
  EXPECT_FALSE(fs::exists(workspace() / "0.png"));
}

TEST_F(SpriteImport, SideLimitIsFiveHundredTwelveFromTheHeader) {
  TempDir dir;
  // A side of 512 is accepted; 513 in the width alone is enough for a refusal.
  write_png(dir / "edge.png", solid(512, 512, {1, 2, 3, 255}));
  write_png(dir / "wide.png", solid(513, 10, {1, 2, 3, 255}));
  // A tiny PNG that claims 60000 × 60000 is refused by its header, never decoded.
  write_text(dir / "claims.png", [] {
    std::ifstream in(kImageData / "pattern.png", std::ios::binary);
    std::string png(std::istreambuf_iterator<char>(in), {});
    // Bytes 12 to 28 are the IHDR type and its 13 data bytes, which together are exactly the span
    // the chunk CRC covers. The next line overwrites the width and height inside that span.
    std::string ihdr = png.substr(12, 17);
    ihdr.replace(4, 8, std::string("\x00\x00\xea\x60\x00\x00\xea\x60", 8));
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), 17);
    const char crc_bytes[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    // Only the signature, the chunk length, the patched IHDR and its recomputed CRC are kept.
    // There is no image data, so the size refusal can only come from the header.
    return png.substr(0, 12) + ihdr + std::string(crc_bytes, 4);
  }());
  EXPECT_EQ(value_of(import_sprite_file(0, (dir / "edge.png").string())).dump(), R"([{"id":0,"width":512,"height":512}])");
  EXPECT_EQ(error_of(import_sprite_file(1, (dir / "wide.png").string())),
            "Sprite must be no larger than 512x512 (got 513x10)");
  EXPECT_EQ(error_of(import_sprite_file(1, (dir / "claims.png").string())),
            "Sprite must be no larger than 512x512 (got 60000x60000)");
  // 65535 is the highest id accepted; the refusal here is about the id, not the image.
  EXPECT_EQ(error_of(import_sprite_file(65536, (dir / "edge.png").string())),
            "Sprite id 65536 is above the highest sprite id 65535.");
}

TEST_F(SpriteImport, EverySheetGeometryAndOrientation) {
  TempDir dir;
  const struct {
    const char* type;
    uint32_t cell, columns, rows, frames;
  } cases[] = {
      {"egg", 48, 3, 1, 3},        {"egg", 48, 1, 3, 3},          {"background", 96, 3, 1, 3},
      {"background", 96, 1, 3, 3}, {"monster", 48, 15, 1, 15},    {"monster", 48, 1, 15, 15},
      {"monster", 48, 3, 5, 15},  // the grid, read row by row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.columns) + "x" + std::to_string(c.rows));
    // The fixture empties the folder once per test, so each case empties it again to start clean.
    empty_workspace();
    const auto path = dir / (std::string(c.type) + ".png");
    write_png(path, sheet(c.cell, c.columns, c.rows));
    // Frames start at id 4, so the reply runs from 0 to 3 + frames. For example, an egg sheet
    // writes ids 4 to 6, and ids 0 to 3 become placeholders.
    const auto sprites = value_of(import_sprite_sheet(path.string(), c.type, 4));
    EXPECT_EQ(ids_of(sprites), range(0, 3 + c.frames));
    // Frame k lands at id 4 + k in reading order. In the 3 × 5 grid, the cell in row 1, column 0
    // is frame 3, which goes to id 7.
    for (uint32_t k = 0; k < c.frames; ++k) EXPECT_EQ(frame_of(4 + k, c.cell), int(k)) << "id " << 4 + k;
    for (uint32_t id = 0; id < 4; ++id) EXPECT_TRUE(is_placeholder(id));
  }
}

TEST_F(SpriteImport, EnemySheetWritesThreeFramesAndFiveBlanks) {
  TempDir dir;
  // The three-frame strip is tried both as a row and as a column.
  for (const bool column : {false, true}) {
    empty_workspace();
    write_png(dir / "enemy.png", column ? sheet(48, 1, 3) : sheet(48, 3, 1));
    // A real 2 × 2 sprite is planted at 103; afterwards it must have been overwritten by a blank.
    write_png(workspace() / "103.png", solid(2, 2, {1, 1, 1, 255}));  // a real sprite under a blank id
    const auto sprites = value_of(import_sprite_sheet((dir / "enemy.png").string(), "enemy", 100));
    // Starting at 100, the enemy layout spans ids 100 to 107, and ids 0 to 99 below it are filled
    // as gaps.
    EXPECT_EQ(ids_of(sprites), range(0, 107));
    // Frame 0 goes to 101 and frames 1 and 2 go to 106 and 107; ids 100 and 102 to 105 are blanks.
    EXPECT_EQ(frame_of(101, 48), 0);
    EXPECT_EQ(frame_of(106, 48), 1);
    EXPECT_EQ(frame_of(107, 48), 2);
    for (uint32_t id : {100u, 102u, 103u, 104u, 105u}) EXPECT_TRUE(is_placeholder(id)) << id;
  }
}

TEST_F(SpriteImport, WrongSheetSizesAndTypesAreWorded) {
  TempDir dir;
  // 240 × 144 fits no sheet type. It is the monster grid turned on its side, so the grid is
  // accepted in one orientation only.
  write_png(dir / "wrong.png", solid(240, 144, {0, 0, 0, 255}));
  const struct {
    const char* type;
    const char* message;
  } cases[] = {
      {"egg", "Image is not the right resolution for an egg sheet (expected 144x48 or 48x144)"},
      {"background", "Image is not the right resolution for a background sheet (expected 288x96 or 96x288)"},
      {"monster", "Image is not the right resolution for a monster sheet (expected 720x48, 48x720, or 144x240 grid)"},
      {"enemy", "Image is not the right resolution for an enemy sheet (expected 144x48 or 48x144)"},
      {"Egg", "Unknown sheet type: Egg"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(import_sprite_sheet((dir / "wrong.png").string(), c.type, 0)), c.message);
  testing::internal::CaptureStderr();
  // A missing file gives the read error, and its cause is logged.
  EXPECT_EQ(error_of(import_sprite_sheet((dir / "absent.png").string(), "egg", 0)), "Could not read that image.");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[nmbr] Could not read that image. ("), std::string::npos);
  // None of the refusals wrote anything into the folder.
  EXPECT_TRUE(fs::is_empty(workspace()));
}

// The last id of a sheet must fit in the pool; the sum is taken without wrapping around.
TEST_F(SpriteImport, SheetIdsNeverPassThePoolCeiling) {
  TempDir dir;
  write_png(dir / "egg.png", sheet(48, 3, 1));
  // Three egg frames starting at 65534 would end at 65536. At 4294967295, the reported id of
  // 4294967297 shows that the sum is taken wider than 32 bits.
  EXPECT_EQ(error_of(import_sprite_sheet((dir / "egg.png").string(), "egg", 65534)),
            "Sprite id 65536 is above the highest sprite id 65535.");
  EXPECT_EQ(error_of(import_sprite_sheet((dir / "egg.png").string(), "egg", 4294967295u)),
            "Sprite id 4294967297 is above the highest sprite id 65535.");
  EXPECT_TRUE(fs::is_empty(workspace()));
}

// A link planted at "{id}.png" is replaced, not followed, whichever command writes; a link to
// nothing must not create its target either.
TEST_F(SpriteImport, ALinkAtTheSpriteNameIsReplacedNeverFollowed) {
  TempDir outside;
  const auto victim = outside / "precious";
  write_text(victim, "must stay");
  const auto image = (kImageData / "pattern.png").string();
  // Both commands that write a sprite file are run against a planted link.
  const std::pair<const char*, std::function<nimbrel::CommandReply()>> writers[] = {
      {"import_sprite_file", [&] { return import_sprite_file(0, image); }},
      {"add_sprite_placeholder", [] { return add_sprite_placeholder(0); }},
  };
  for (const auto& [name, write] : writers) {
    // The link points once at an existing file and once at a path that does not exist.
    for (const auto& target : {victim, outside / "absent"}) {
      empty_workspace();
      // After the write, the name must be a regular file, not the link.
      fs::create_symlink(target, workspace() / "0.png");
      value_of(write());
      EXPECT_FALSE(fs::is_symlink(workspace() / "0.png")) << name;
    }
    EXPECT_EQ(read_text(victim), "must stay") << name;
    EXPECT_FALSE(fs::exists(outside / "absent")) << name;
  }
}

// A write that fails half-way (here the file-size limit, as a full disk would) leaves the sprite
// that was there, whole, and where there was none, no file.
TEST_F(SpriteImport, AFailedWriteLeavesTheOldSpriteIntact) {
  // Placeholder 5 is the existing sprite that the failed import must leave unchanged.
  value_of(add_sprite_placeholder(5));
  const auto before = read_text(workspace() / "5.png");
  TempDir dir;
  RgbaImage noise{64, 64, std::vector<uint8_t>(64 * 64 * 4)};
  // The varied bytes keep the PNG from compressing below the size limit.
  for (size_t i = 0; i < noise.pixels.size(); ++i) noise.pixels[i] = uint8_t(i * 2654435761u >> 13);
  write_png(dir / "noise.png", noise);

  // Only the child gets the ignored signal and the file-size limit, so the parent's checks
  // afterwards run with normal limits.
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // The limit is just above the placeholder's size, so writing the larger image stops part-way.
    const rlimit small{before.size() + 10, before.size() + 10};
    ::setrlimit(RLIMIT_FSIZE, &small);
    testing::internal::CaptureStderr();
    // Id 5 already has a sprite and id 6 has none. The child exits with 0 only if both imports
    // were rejected.
    const bool both_failed = !import_sprite_file(5, (dir / "noise.png").string()).ok &&
                             !import_sprite_file(6, (dir / "noise.png").string()).ok;
    ::_exit(both_failed ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The child's exit status carries its verdict back to the parent.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writes were expected to fail";
  // Sprite 5 is byte-for-byte the same as before the failed import, and no partial 6.png was left
  // behind.
  EXPECT_EQ(read_text(workspace() / "5.png"), before);
  EXPECT_TRUE(is_placeholder(5));
  EXPECT_FALSE(fs::exists(workspace() / "6.png"));
}
