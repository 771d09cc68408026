// Project files and sealing against their peers, measured in the same run:
//   - save_project of 613, 10,000 and 65,536 sprites (64 x 64 PNGs), sealing included, against
//     `zip -0 -q` of the same files; init_sprite_workspace of the saved project against `unzip -q`
//     of the zip (goal: at most 1.2 times each peer);
//   - seal and open_sealed of 1 MiB against libsodium's bare XChaCha20-Poly1305 on the same data
//     (goal: at most 1.05 times).
// Each side runs several times, alternating; the median is reported. `bench_files seal` or
// `bench_files project` runs one half.
#include <png.h>
#include <sodium.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/timing.h"
#include "commands/project/init_sprite_workspace.h"
#include "commands/project/project_file.h"
#include "commands/sprites/sprite_workspace.h"
#include "seal/seal.h"

namespace fs = std::filesystem;
using namespace nimbrel;

using nimbrel::bench::median;
using nimbrel::bench::seconds;

namespace {

constexpr int kRounds = 5;

void shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

// 64 different sprite-like 64 x 64 PNGs, reused round the ids.
std::vector<std::string> sprite_pngs() {
  std::mt19937 random(7);
  std::vector<std::string> pngs;
  for (int n = 0; n < 64; ++n) {
    std::vector<unsigned char> pixels(64 * 64 * 4);
    const unsigned char base = static_cast<unsigned char>(random());
    for (uint32_t y = 0; y < 64; ++y)
      for (uint32_t x = 0; x < 64; ++x) {
        unsigned char* p = &pixels[(y * 64 + x) * 4];
        const bool inside = (x - 32) * (x - 32) + (y - 32) * (y - 32) < 24u * 24u;
        p[0] = static_cast<unsigned char>(base + x * 2), p[1] = static_cast<unsigned char>(base + y * 3);
        p[2] = static_cast<unsigned char>(random() & 0x1f), p[3] = inside ? 255 : 0;
      }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = 64;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    pngs.push_back(std::move(out));
  }
  return pngs;
}

void print_row(const char* what, double ours, const char* peer_name, double peer) {
  std::printf("%-44s %9.1f ms   %-22s %9.1f ms   ratio %.2f\n", what, ours * 1e3, peer_name, peer * 1e3, ours / peer);
}

void bench_project(const fs::path& scratch, const std::vector<std::string>& pngs, uint32_t count) {
  const fs::path work = sprite_workspace()->dir;
  init_sprite_workspace(std::nullopt, 0);
  for (uint32_t id = 0; id < count; ++id) std::ofstream(work / (std::to_string(id) + ".png"), std::ios::binary) << pngs[id % pngs.size()];
  const std::string json(200'000, ' ');
  const fs::path target = scratch / "bench.nmbr", peer_zip = scratch / "peer.zip", peer_out = scratch / "peer-out";

  std::vector<double> save, zip, init, unzip;
  for (int round = 0; round < kRounds; ++round) {
    save.push_back(seconds([&] { save_project(target.string(), "{\"pad\":\"" + json + "\"}"); }));
    fs::remove(peer_zip);
    zip.push_back(seconds([&] { shell("cd '" + work.string() + "' && zip -0 -q '" + peer_zip.string() + "' *.png"); }));
  }
  for (int round = 0; round < kRounds; ++round) {
    init.push_back(seconds([&] { init_sprite_workspace(target.string(), count); }));
    fs::remove_all(peer_out);
    unzip.push_back(seconds([&] { shell("unzip -q '" + peer_zip.string() + "' -d '" + peer_out.string() + "'"); }));
  }
  const std::string n = std::to_string(count);
  print_row(("save_project, " + n + " sprites").c_str(), median(save), "zip -0 -q", median(zip));
  print_row(("init_sprite_workspace, " + n + " sprites").c_str(), median(init), "unzip -q", median(unzip));
}

void bench_seal() {
  constexpr size_t kSize = 1 << 20;
  constexpr int kTimes = 50;
  std::vector<unsigned char> plain(kSize);
  randombytes_buf(plain.data(), plain.size());
  std::vector<unsigned char> key(32), nonce(24), ad{'N', 'M', 'B', 'R', 1, 'c', 'l', 'i', 'p'};
  randombytes_buf(key.data(), key.size());
  std::vector<unsigned char> bare(kSize + 16), back(kSize);
  const auto blob = *seal(plain, SealPurpose::clip());

  std::vector<double> ours_seal, bare_seal, ours_open, bare_open;
  // Short rounds, many of them: a median over 25 shrugs off what other work on the machine does.
  for (int round = 0; round < 25; ++round) {
    ours_seal.push_back(seconds([&] {
      for (int i = 0; i < kTimes; ++i) seal(plain, SealPurpose::clip());
    }));
    bare_seal.push_back(seconds([&] {
      for (int i = 0; i < kTimes; ++i)
        crypto_aead_xchacha20poly1305_ietf_encrypt(bare.data(), nullptr, plain.data(), plain.size(), ad.data(), ad.size(),
                                                   nullptr, nonce.data(), key.data());
    }));
    ours_open.push_back(seconds([&] {
      for (int i = 0; i < kTimes; ++i) open_sealed(blob, SealPurpose::clip());
    }));
    bare_open.push_back(seconds([&] {
      for (int i = 0; i < kTimes; ++i)
        if (crypto_aead_xchacha20poly1305_ietf_decrypt(back.data(), nullptr, nullptr, bare.data(), bare.size(), ad.data(),
                                                       ad.size(), nonce.data(), key.data()) != 0)
          std::abort();
    }));
  }
  const auto mib_per_s = [&](double s) { return kTimes / s; };
  std::printf("%-44s %9.0f MiB/s %-22s %9.0f MiB/s ratio %.2f (time)\n", "seal, 1 MiB", mib_per_s(median(ours_seal)),
              "bare libsodium", mib_per_s(median(bare_seal)), median(ours_seal) / median(bare_seal));
  std::printf("%-44s %9.0f MiB/s %-22s %9.0f MiB/s ratio %.2f (time)\n", "open_sealed, 1 MiB", mib_per_s(median(ours_open)),
              "bare libsodium", mib_per_s(median(bare_open)), median(ours_open) / median(bare_open));
}

}  // namespace

int main(int argc, char** argv) {
  if (sodium_init() < 0) return 1;
  const std::string only = argc > 1 ? argv[1] : "";
  std::string pattern = (fs::temp_directory_path() / "nimbrel-files-bench-XXXXXX").string();
  const fs::path scratch = ::mkdtemp(pattern.data());
  setup_sprite_workspace(scratch / "cache");
  if (!sprite_workspace()) return 1;

  if (only.empty() || only == "seal") bench_seal();
  const auto pngs = sprite_pngs();
  if (only.empty() || only == "project")
    for (uint32_t count : {613u, 10'000u, 65'536u}) bench_project(scratch, pngs, count);

  release_sprite_workspace();
  fs::remove_all(scratch);
}
