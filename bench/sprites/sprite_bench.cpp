// Sprite import and export against their floors, measured in the same run:
//   - import_sprite_folder of 5,000 PNGs of 64 × 64 against a bare libpng loop that decodes each
//     file to 8-bit RGBA and encodes it again (goal: at most 1.1 times the floor);
//   - export_sprites_to_folder of 65,536 sprites against `cp -r` of the same folder (goal: at most
//     1.5 times).
// Each side runs several times, alternating; the median is reported. glibc is told to keep freed
// memory for the whole run, so that neither side pays for returning zlib's state to the system
// after every image (the floor would otherwise be slowed by that alone, and by how much depends
// on the heap's layout).
#include <malloc.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/folders.h"
#include "common/libpng_floor.h"
#include "common/report.h"
#include "common/timing.h"
#include "commands/sprites/sprite_commands.h"
#include "commands/sprites/sprite_workspace.h"
#include "image/png_codec.h"

namespace fs = std::filesystem;
using namespace nimbrel;

using nimbrel::bench::empty_folder;
using nimbrel::bench::libpng_write;
using nimbrel::bench::median;
using nimbrel::bench::print_row;
using nimbrel::bench::seconds;

namespace {

constexpr int kImportFiles = 5000;
constexpr uint32_t kSide = 64;
constexpr uint32_t kExportSprites = 65536;
constexpr int kRounds = 5;

// Sprite-like pixels: flat areas, edges and some noise, so that compression has real work.
RgbaImage sprite_pixels(std::mt19937& random) {
  RgbaImage image{kSide, kSide, std::vector<uint8_t>(kSide * kSide * 4)};
  const uint8_t base = uint8_t(random());
  for (uint32_t y = 0; y < kSide; ++y)
    for (uint32_t x = 0; x < kSide; ++x) {
      uint8_t* p = &image.pixels[(y * kSide + x) * 4];
      const bool inside = (x - 32) * (x - 32) + (y - 32) * (y - 32) < 24u * 24u;
      p[0] = uint8_t(base + x * 2), p[1] = uint8_t(base + y * 3), p[2] = uint8_t(random() & 0x1f);
      p[3] = inside ? 255 : 0;
    }
  return image;
}

// The floor: libpng alone, file to RGBA to file, with the same default encoder settings.
void libpng_round_trip(const fs::path& from, const fs::path& to) {
  FILE* in = std::fopen(from.c_str(), "rb");
  png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop read_info = png_create_info_struct(read);
  if (setjmp(png_jmpbuf(read))) std::abort();
  png_init_io(read, in);
  png_read_info(read, read_info);
  png_set_scale_16(read);
  png_set_expand(read);
  png_set_gray_to_rgb(read);
  png_set_add_alpha(read, 0xff, PNG_FILLER_AFTER);
  png_read_update_info(read, read_info);
  const uint32_t width = png_get_image_width(read, read_info), height = png_get_image_height(read, read_info);
  std::vector<uint8_t> pixels(size_t{width} * height * 4);
  std::vector<png_bytep> rows(height);
  for (uint32_t y = 0; y < height; ++y) rows[y] = pixels.data() + size_t{y} * width * 4;
  png_read_image(read, rows.data());
  png_read_end(read, nullptr);
  png_destroy_read_struct(&read, &read_info, nullptr);
  std::fclose(in);

  libpng_write(to, pixels.data(), width, height);
}

}  // namespace

int main() {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  std::string templ = (fs::temp_directory_path() / "nimbrel-sprite-bench-XXXXXX").string();
  const fs::path root = mkdtemp(templ.data());
  const fs::path source = root / "source", floor_out = root / "floor", cache = root / "cache";
  fs::create_directories(source);
  fs::create_directories(floor_out);
  std::mt19937 random(7);
  for (int i = 0; i < kImportFiles; ++i) write_png_rgba(source / (std::to_string(i) + ".png"), sprite_pixels(random));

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
    import_floor.push_back(seconds([&] {
      for (int i = 0; i < kImportFiles; ++i) {
        const std::string name = std::to_string(i) + ".png";
        libpng_round_trip(source / name, floor_out / name);
      }
    }));
    import_ours.push_back(seconds([&] {
      if (!import_sprite_folder(source.string()).ok) std::abort();
    }));
  }
  print_row("import_sprite_folder, 5,000 PNGs of 64 x 64", median(import_ours), "libpng decode+encode", median(import_floor), 1.1);

  // The working folder now holds 5,000 sprites; placeholders make it 65,536.
  if (!add_sprite_placeholders({kExportSprites - 1}).ok) std::abort();
  std::vector<double> export_ours, export_cp;
  for (int round = 0; round < kRounds; ++round) {
    const fs::path ours_parent = root / ("ours" + std::to_string(round)), cp_target = root / ("cp" + std::to_string(round));
    fs::create_directories(ours_parent);
    const std::string command = "cp -r '" + workspace.value().string() + "' '" + cp_target.string() + "'";
    export_cp.push_back(seconds([&] {
      if (std::system(command.c_str()) != 0) std::abort();
    }));
    export_ours.push_back(seconds([&] {
      if (!export_sprites_to_folder(ours_parent.string(), "Sprites").ok) std::abort();
    }));
    fs::remove_all(ours_parent);
    fs::remove_all(cp_target);
  }
  print_row("export_sprites_to_folder, 65,536 sprites", median(export_ours), "cp -r", median(export_cp), 1.5);

  release_sprite_workspace();
  fs::remove_all(root);
  return 0;
}
