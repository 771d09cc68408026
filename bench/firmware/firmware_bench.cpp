// The firmware commands against their floors, measured in the same run:
//   - bin_status on a genuine 8 MiB image against `sha512sum` of the same file (goal: at most 1.3
//     times): both read the whole file and hash it with SHA-512 once;
//   - import_sprites_from_bin of a pack of 613 sprites against a bare loop that reads the same
//     image, converts the same RGB565 pixels and PNG-encodes each sprite into a file with libpng's
//     default settings (goal: at most 1.1 times).
// The image is signed with the test key, so this runs from a test build (bench/firmware/run.sh).
// Each side runs several times, alternating; the median is reported.
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/folders.h"
#include "common/libpng_floor.h"
#include "common/report.h"
#include "common/timing.h"
#include "commands/firmware/bin_status.h"
#include "commands/firmware/import_sprites_from_bin.h"
#include "commands/sprites/sprite_workspace.h"
#include "tests/firmware/firmware_image.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace nimbrel;
using namespace firmware_test;
using nimbrel::bench::empty_folder;
using nimbrel::bench::libpng_write;
using nimbrel::bench::median;
using nimbrel::bench::print_row;
using nimbrel::bench::seconds;

namespace {

constexpr uint32_t kSpriteCount = 613;
constexpr uint32_t kSizeTable = 0x7C000;
constexpr uint32_t kBase = 0x80000;
constexpr int kRounds = 15;

struct Side {
  uint16_t width, height;
};

// Sprite sizes of a pet firmware: mostly monsters, some small icons and a few large scenes.
Side sprite_side(uint32_t i) {
  static constexpr Side kSides[] = {{48, 48}, {48, 48}, {32, 32}, {64, 64}, {16, 16}, {48, 48}, {64, 48}, {24, 24}};
  return kSides[i % std::size(kSides)];
}

// A genuine image whose pack holds sprite-like pixels: a transparent green field around a figure
// of a few flat colours with shading, so that compression has real work.
Bytes image_with_pack() {
  Bytes image = unsigned_image();
  std::mt19937 random(11);
  uint64_t at = kBase + 4 * kSpriteCount;
  for (uint32_t i = 0; i < kSpriteCount; ++i) {
    const Side s = sprite_side(i);
    put_u32(image, kSizeTable + 4 * i, uint32_t{s.width} | uint32_t{s.height} << 16);
    put_u32(image, kBase + 4 * i, uint32_t(at - kBase));
    const uint16_t body = uint16_t(random()), shade = uint16_t(random());
    for (uint32_t y = 0; y < s.height; ++y)
      for (uint32_t x = 0; x < s.width; ++x) {
        const int dx = int(x) - s.width / 2, dy = int(y) - s.height / 2;
        const bool inside = dx * dx + dy * dy < (s.width / 3) * (s.height / 3);
        const uint16_t pixel = !inside ? uint16_t{0x07E0} : (random() % 8 == 0 ? shade : body) + uint16_t(y / 4);
        put_u16(image, at + 2 * (y * s.width + x), pixel);
      }
    at += 2ull * s.width * s.height;
  }
  if (at > kBlock) std::abort();
  return sign(image);
}

// The floor's conversion: the same colour expansion, written out plainly.
void rgb565_to_rgba(const uint8_t* in, size_t pixels, uint8_t* out) {
  for (size_t i = 0; i < pixels; ++i) {
    const uint16_t p = uint16_t(in[2 * i] | in[2 * i + 1] << 8);
    uint8_t* o = out + 4 * i;
    if (p == 0x07E0) {
      o[0] = 0, o[1] = 255, o[2] = 0, o[3] = 0;
      continue;
    }
    const uint32_t r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
    o[0] = uint8_t((r * 255 + 15) / 31), o[1] = uint8_t((g * 255 + 31) / 63), o[2] = uint8_t((b * 255 + 15) / 31), o[3] = 255;
  }
}

// The floor of the import: the file read once, then every sprite converted and encoded.
void bare_import(const fs::path& image_path, const fs::path& out) {
  const Bytes image = read_bytes(image_path);
  std::vector<uint8_t> rgba;
  for (uint32_t i = 0; i < kSpriteCount; ++i) {
    const uint32_t size = uint32_t(image[kSizeTable + 4 * i]) | uint32_t(image[kSizeTable + 4 * i + 1]) << 8 |
                          uint32_t(image[kSizeTable + 4 * i + 2]) << 16 | uint32_t(image[kSizeTable + 4 * i + 3]) << 24;
    const uint32_t width = size & 0xFFFF, height = size >> 16;
    int32_t offset = 0;
    std::memcpy(&offset, &image[kBase + 4 * i], 4);
    rgba.resize(size_t{width} * height * 4);
    rgb565_to_rgba(&image[kBase + int64_t{offset}], size_t{width} * height, rgba.data());
    libpng_write(out / (std::to_string(i) + ".png"), rgba.data(), width, height);
  }
}

// sha512sum started directly (no shell between), its output discarded.
void run_sha512sum(const fs::path& file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string path = file.string();
  char name[] = "sha512sum";
  char* argv[] = {name, path.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "sha512sum", &actions, nullptr, argv, environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
}

}  // namespace

int main() {
  // As in the sprite benchmark: neither side pays for handing zlib's state back after every image.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  TempFolder root;
  const fs::path image = root.write("firmware.bin", image_with_pack());
  const fs::path floor_out = root / "floor", cache = root / "cache";
  fs::create_directories(floor_out);

  std::vector<double> status_ours, status_peer;
  for (int round = 0; round < kRounds; ++round) {
    status_peer.push_back(seconds([&] { run_sha512sum(image); }));
    status_ours.push_back(seconds([&] {
      if (bin_status(image.string(), "0.1.1").value.find("\"ok\"") == std::string::npos) std::abort();
    }));
  }
  print_row("bin_status, 8 MiB image", median(status_ours), "sha512sum", median(status_peer), 1.3);

  setup_sprite_workspace(cache);
  const auto workspace = workspace_dir();
  if (!workspace.ok()) {
    std::fprintf(stderr, "no working folder: %s\n", workspace.error().c_str());
    return 1;
  }
  std::vector<double> import_ours, import_floor;
  for (int round = 0; round < kRounds; ++round) {
    empty_folder(workspace.value());
    empty_folder(floor_out);
    import_floor.push_back(seconds([&] { bare_import(image, floor_out); }));
    import_ours.push_back(seconds([&] {
      if (!import_sprites_from_bin(image.string(), "0.1.1", kBase, kSizeTable, kSpriteCount).ok) std::abort();
    }));
  }
  print_row("import_sprites_from_bin, 613 sprites", median(import_ours), "RGB565 + libpng loop", median(import_floor), 1.1);
  release_sprite_workspace();
  return 0;
}
