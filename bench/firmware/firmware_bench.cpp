// The firmware commands against their floors, measured in the same run:
//   - bin_status on a genuine 8 MiB image against a plain read of the same file and one SHA-512 of
//     it in this process (goal: at most 1.3 times): both read the whole file and hash it once, and
//     neither starts a process;
//   - import_sprites_from_bin of a pack of 613 sprites against a bare loop that reads the same
//     image with a plain read, makes the same signature check, converts the same RGB565 pixels and
//     PNG-encodes each sprite into a file with libpng's default settings (goal: at most 1.1 times).
//     Ours checks the signature on a second thread, so CPU time is printed beside wall time.
// The image is signed with the test key, so this runs from a test build (bench/firmware/run.sh).
// Each side runs several times, alternating; the median is reported.
#include <fcntl.h>
#include <malloc.h>
#include <sodium.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/folders.h"
#include "common/libpng_floor.h"
#include "common/report.h"
#include "common/timing.h"
#include "commands/firmware/bin_image.h"
#include "commands/firmware/bin_status.h"
#include "lib/posix_file.h"
#include "commands/firmware/import_sprites_from_bin.h"
#include "commands/sprites/sprite_workspace.h"
#include "tests/firmware/firmware_image.h"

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

// The whole file in one buffer, by plain read calls (the program's own reader, with no cap).
std::vector<uint8_t> plain_read(const fs::path& path) {
  auto file = open_file(path, O_RDONLY);
  if (!file.ok()) std::abort();
  auto bytes = read_all(file.value().get());
  if (!bytes.ok()) std::abort();
  return std::move(bytes.value());
}

// The floor of the import: the file read once and its signature checked as the program checks
// it, then every sprite converted and encoded.
void bare_import(const fs::path& image_path, const fs::path& out) {
  const std::vector<uint8_t> image = plain_read(image_path);
  if (!check_bin_image(image).ok) std::abort();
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

// The floor of bin_status: the file read plainly and hashed with SHA-512 once.
void read_and_hash(const fs::path& file) {
  const std::vector<uint8_t> bytes = plain_read(file);
  unsigned char digest[crypto_hash_sha512_BYTES];
  crypto_hash_sha512(digest, bytes.data(), bytes.size());
}

// CPU seconds of this process (every thread) that `work` takes.
double cpu_seconds(const std::function<void()>& work) {
  const auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
  };
  const double start = now();
  work();
  return now() - start;
}

}  // namespace

int main() {
  if (sodium_init() < 0) return 1;
  // As in the sprite benchmark: neither side pays for handing zlib's state back after every image.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  TempFolder root;
  const fs::path image = root.write("firmware.bin", image_with_pack());
  const fs::path floor_out = root / "floor", cache = root / "cache";
  fs::create_directories(floor_out);

  std::vector<double> status_ours, status_peer;
  for (int round = 0; round < kRounds; ++round) {
    status_peer.push_back(seconds([&] { read_and_hash(image); }));
    status_ours.push_back(seconds([&] {
      if (bin_status(image.string(), "0.1.1").value.find("\"ok\"") == std::string::npos) std::abort();
    }));
  }
  print_row("bin_status, 8 MiB image", median(status_ours), "plain read + SHA-512", median(status_peer), 1.3);

  setup_sprite_workspace(cache);
  const auto workspace = workspace_dir();
  if (!workspace.ok()) {
    std::fprintf(stderr, "no working folder: %s\n", workspace.error().c_str());
    return 1;
  }
  std::vector<double> import_ours, import_floor, cpu_ours, cpu_floor;
  for (int round = 0; round < kRounds; ++round) {
    empty_folder(workspace.value());
    empty_folder(floor_out);
    cpu_floor.push_back(cpu_seconds([&] { import_floor.push_back(seconds([&] { bare_import(image, floor_out); })); }));
    cpu_ours.push_back(cpu_seconds([&] {
      import_ours.push_back(seconds([&] {
        if (!import_sprites_from_bin(image.string(), "0.1.1", kBase, kSizeTable, kSpriteCount).ok) std::abort();
      }));
    }));
  }
  print_row("import_sprites_from_bin, 613 sprites", median(import_ours), "read, check, RGB565 + libpng", median(import_floor), 1.1);
  std::printf("%-44s ours %8.4f s   %-26s %8.4f s   ratio %.2f\n", "  the same, CPU time of every thread", median(cpu_ours),
              "read, check, RGB565 + libpng", median(cpu_floor), median(cpu_ours) / median(cpu_floor));
  release_sprite_workspace();
  return 0;
}
