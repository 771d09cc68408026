// Project files and sealing against their peers, measured in the same run:
//   - save_project of 613, 10,000 and 65,536 sprites (64 x 64 PNGs) with the realistic roster,
//     through the dispatcher with the argument text the page sends, against `tar -cf` of the same
//     sprites and document; both sides then `sync`. Open (load_project, then init_sprite_workspace)
//     of the saved project against `tar -xf` of the peer's archive into a fresh folder. Both sides
//     run as whole processes; wall time, CPU time (user and system, children included) and peak
//     memory (goal: at most 1.2 times the time; open at most 64 MiB). Ours compresses, seals and
//     unseals on helper threads; tar works on one thread, so the table is printed twice: as the
//     machine runs them, and with every process pinned to one core (taskset -c 0), where the
//     helper threads buy nothing and the CPU each side needs shows in its wall time;
//   - seal and open_sealed of 1 MiB against libsodium's bare XChaCha20-Poly1305 on the same data
//     (goal: at most 1.05 times).
// Each side runs several times, alternating; the median is reported. Usage: `bench_files seal`, or
// `bench_files project|all <folder>` where the folder holds the roster texts document-<sprites>.json
// that bench/files/run.sh writes.
#include <fcntl.h>
#include <png.h>
#include <sodium.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/timing.h"
#include "lib/ordered_work.h"
#include "seal/seal.h"

namespace fs = std::filesystem;
using namespace nimbrel;

using nimbrel::bench::median;
using nimbrel::bench::seconds;

namespace {

extern "C" char** environ;

// One whole process: its wall time and the peak resident memory of it and its children.
struct ProcessRun {
  double seconds = 0;
  double cpu_seconds = 0;
  long peak_kib = 0;
};

ProcessRun run_process(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  ProcessRun run;
  const auto start = std::chrono::steady_clock::now();
  // The command runner prints its own milliseconds for a person running it by hand; here the
  // whole process is timed, and the figures would only clutter the table.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) {
    std::fprintf(stderr, "could not start %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peak_kib = usage.ru_maxrss;
  const auto in_seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  run.cpu_seconds = in_seconds(usage.ru_utime) + in_seconds(usage.ru_stime);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "failed: %s ...\n", argv[0]);
    std::exit(1);
  }
  return run;
}

// The command as given, or run through taskset on core 0 alone.
std::vector<std::string> on_cores(bool pinned, std::vector<std::string> command) {
  if (pinned) command.insert(command.begin(), {"taskset", "-c", "0"});
  return command;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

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

// Medians of the runs of one side.
struct Figures {
  std::vector<double> seconds;
  std::vector<double> cpu_seconds;
  std::vector<long> peak_kib;
  void add(const ProcessRun& run) {
    seconds.push_back(run.seconds), cpu_seconds.push_back(run.cpu_seconds), peak_kib.push_back(run.peak_kib);
  }
  double time() const { return median(seconds); }
  double cpu() const { return median(cpu_seconds); }
  double peak_mib() const {
    std::vector<double> peaks(peak_kib.begin(), peak_kib.end());
    return median(peaks) / 1024;
  }
};

void print_row(const std::string& what, const Figures& ours, const char* peer_name, const Figures& peer) {
  std::printf("%-34s %9.1f ms %9.1f ms %6.1f MiB   %-12s %9.1f ms %9.1f ms %6.1f MiB   ratio %.2f (CPU %.2f)\n",
              what.c_str(), ours.time() * 1e3, ours.cpu() * 1e3, ours.peak_mib(), peer_name, peer.time() * 1e3,
              peer.cpu() * 1e3, peer.peak_mib(), ours.time() / peer.time(), ours.cpu() / peer.cpu());
}

void bench_project(const fs::path& scratch, const fs::path& documents, const std::vector<std::string>& pngs,
                   uint32_t count, bool pinned) {
  const fs::path self = fs::canonical("/proc/self/exe").parent_path() / "bench_project_command";
  const fs::path sprites = scratch / "sprites", document = scratch / "document.json", root = scratch / "cache";
  const fs::path target = scratch / "bench.nmbr", peer_tar = scratch / "peer.tar", peer_out = scratch / "peer-out";
  fs::remove_all(sprites);
  fs::create_directories(sprites);
  for (uint32_t id = 0; id < count; ++id)
    std::ofstream(sprites / (std::to_string(id) + ".png"), std::ios::binary) << pngs[id % pngs.size()];
  fs::copy_file(documents / ("document-" + std::to_string(count) + ".json"), document, fs::copy_options::overwrite_existing);
  std::ifstream in(document, std::ios::binary);
  const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  // The argument texts exactly as the page's bridge sends them.
  const fs::path save_args = scratch / "save.args", load_args = scratch / "load.args", init_args = scratch / "init.args";
  write_text(save_args, nlohmann::ordered_json{{"path", target.string()}, {"projectJson", json}}.dump());
  write_text(load_args, nlohmann::ordered_json{{"path", target.string()}}.dump());
  write_text(init_args, nlohmann::ordered_json{{"nmbrPath", target.string()}, {"baseCount", 613}}.dump());
  const std::string tar_create =
      "tar -cf " + quoted(peer_tar) + " -C " + quoted(scratch) + " sprites document.json && sync";

  const int rounds = count > 20'000 ? 3 : 7;
  Figures save, tar_c, open, tar_x;
  for (int round = 0; round < rounds; ++round) {
    fs::remove_all(root), fs::remove(target);
    save.add(run_process(on_cores(pinned, {self.string(), root.string(), "--sprites", sprites.string(), "--sync",
                                           "save_project", save_args.string()})));
    fs::remove(peer_tar);
    tar_c.add(run_process(on_cores(pinned, {"/bin/sh", "-c", tar_create})));
  }
  for (int round = 0; round < rounds; ++round) {
    fs::remove_all(root);
    open.add(run_process(on_cores(pinned, {self.string(), root.string(), "load_project", load_args.string(),
                                           "init_sprite_workspace", init_args.string()})));
    fs::remove_all(peer_out), fs::create_directories(peer_out);
    tar_x.add(run_process(on_cores(pinned, {"tar", "-xf", peer_tar.string(), "-C", peer_out.string()})));
  }
  fs::remove_all(root), fs::remove_all(peer_out);
  const std::string n = std::to_string(count);
  print_row("save, " + n + " sprites", save, "tar -cf, sync", tar_c);
  print_row("open, " + n + " sprites", open, "tar -xf", tar_x);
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
  if (only == "seal" || only == "all") bench_seal();
  if (only == "seal") return 0;
  if (argc < 3 || (only != "project" && only != "all")) {
    std::fprintf(stderr, "usage: bench_files seal | bench_files project|all <folder of document-<sprites>.json>\n");
    return 2;
  }
  std::string pattern = (fs::temp_directory_path() / "nimbrel-files-bench-XXXXXX").string();
  const fs::path scratch = ::mkdtemp(pattern.data());
  const auto pngs = sprite_pngs();
  std::printf("ours with %zu helper threads beside the writing one; the peers on one thread\n", helper_thread_count());
  for (const bool pinned : {false, true}) {
    std::printf("%s\n", pinned ? "every process pinned to one core" : "as the machine runs them");
    std::printf("%-34s %9s    %9s    %6s       %-12s %9s    %9s    %6s\n", "whole processes, medians", "ours", "CPU",
                "peak", "peer", "", "CPU", "peak");
    for (uint32_t count : {613u, 10'000u, 65'536u}) bench_project(scratch, argv[2], pngs, count, pinned);
  }
  fs::remove_all(scratch);
}
