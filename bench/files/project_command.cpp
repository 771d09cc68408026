// Project commands as one whole process, the way the program runs them, so that the project-file
// benchmark can set it beside its peers (also whole processes) by time and peak memory:
//   bench_project_command <cache root> [--sprites <folder>] [--sync] <command> <arguments file> ...
// Claims a working folder under the cache root as the program does at start-up, then dispatches
// each command with the argument text the page sends. With --sprites the folder becomes the
// working folder first (one rename) and is given back at the end; with --sync the disks are synced
// at the end, as the peer does after `tar -cf`. Prints the commands' own milliseconds; a rejected
// command prints its text to standard error and ends with status 1.
#include <sodium.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/sprites/sprite_workspace.h"
#include "commands/command_table.h"

namespace fs = std::filesystem;

namespace {

// The argument text in one read, as the program has it from the page in memory.
std::string read_file(const char* path) {
  std::string text(fs::file_size(path), '\0');
  std::ifstream(path, std::ios::binary).read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || sodium_init() < 0) {
    std::fprintf(stderr, "usage: bench_project_command <cache root> [--sprites <folder>] [--sync] <command> <arguments file> ...\n");
    return 2;
  }
  int next = 2;
  fs::path sprites;
  bool sync_at_end = false;
  for (; next < argc && std::strncmp(argv[next], "--", 2) == 0; ++next) {
    if (std::strcmp(argv[next], "--sprites") == 0 && next + 1 < argc) sprites = argv[++next];
    else if (std::strcmp(argv[next], "--sync") == 0) sync_at_end = true;
  }
  nimbrel::setup_sprite_workspace(argv[1]);
  const nimbrel::SpriteWorkspace* workspace = nimbrel::sprite_workspace();
  if (!workspace) return 1;
  if (!sprites.empty()) {
    fs::remove(workspace->dir);
    fs::rename(sprites, workspace->dir);
  }

  bool ok = true;
  const auto started = std::chrono::steady_clock::now();
  for (; ok && next + 1 < argc; next += 2) {
    const std::string args = read_file(argv[next + 1]);
    nimbrel::dispatch_command({argv[next], args, false}, [&](const nimbrel::CommandReply& reply) {
      if (!reply.ok) std::fprintf(stderr, "%s: %s\n", argv[next], reply.value.c_str());
      ok = reply.ok;
    });
  }
  if (sync_at_end) ::sync();
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - started;
  std::printf("%.3f\n", spent.count());

  if (!sprites.empty()) fs::rename(workspace->dir, sprites);
  return ok ? 0 : 1;
}
