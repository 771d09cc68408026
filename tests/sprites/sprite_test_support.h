#pragma once
// Shared set-up of the sprite command tests: one real working folder for the whole process,
// emptied before every test, and small helpers to make images and read replies.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <zlib.h>

#include "commands/sprites/sprite_workspace.h"
#include "image/image_decode.h"
#include "image/png_codec.h"
#include "lib/command_reply.h"
#include "support/temp_folder.h"

namespace sprite_test {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

using TempDir = test_support::TempFolder;

// The process's working folder, prepared once in a temporary cache folder.
inline const fs::path& workspace() {
  static const fs::path folder = [] {
    static TempDir cache;
    fs::permissions(cache.path(), fs::perms(0755));  // the unprivileged child must reach the folder
    nimbrel::setup_sprite_workspace(cache.path());
    const auto dir = nimbrel::workspace_dir();
    if (!dir.ok()) throw std::runtime_error("no sprite workspace: " + dir.error());
    return dir.value();
  }();
  return folder;
}

inline void empty_workspace() {
  fs::permissions(workspace(), fs::perms(0755));
  for (const auto& entry : fs::directory_iterator(workspace())) fs::remove_all(entry.path());
}

// Every test starts from an empty working folder.
class SpriteCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { empty_workspace(); }
  void TearDown() override { fs::permissions(workspace(), fs::perms(0755)); }
};

inline nimbrel::RgbaImage solid(uint32_t width, uint32_t height, std::array<uint8_t, 4> rgba) {
  nimbrel::RgbaImage image{width, height, {}};
  image.pixels.reserve(size_t{width} * height * 4);
  for (size_t i = 0; i < size_t{width} * height; ++i) image.pixels.insert(image.pixels.end(), rgba.begin(), rgba.end());
  return image;
}

inline void write_png(const fs::path& path, const nimbrel::RgbaImage& image) {
  if (const auto written = nimbrel::write_png_rgba(path, image); !written.ok())
    throw std::runtime_error(written.failure().cause);
}

inline void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

inline std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Fills the working folder with real sprites 0 .. count-1, each 2 × 2.
inline void fill_workspace(uint32_t count) {
  for (uint32_t id = 0; id < count; ++id) write_png(workspace() / (std::to_string(id) + ".png"), solid(2, 2, {9, 9, 9, 255}));
}

inline nimbrel::RgbaImage read_sprite(uint32_t id) {
  auto load = nimbrel::load_image(workspace() / (std::to_string(id) + ".png"), 4096);
  if (!load.ok() || !std::holds_alternative<nimbrel::RgbaImage>(load.value())) throw std::runtime_error("sprite unreadable");
  return std::get<nimbrel::RgbaImage>(std::move(load.value()));
}

inline bool is_placeholder(uint32_t id) {
  const auto image = read_sprite(id);
  return image.width == 1 && image.height == 1 && image.pixels == std::vector<uint8_t>{0, 0, 0, 0};
}

// The reply's value; the test fails when the command was rejected.
inline json value_of(const nimbrel::CommandReply& reply) {
  EXPECT_TRUE(reply.ok) << reply.value;
  return reply.ok ? json::parse(reply.value) : json();
}

inline std::string error_of(const nimbrel::CommandReply& reply) {
  EXPECT_FALSE(reply.ok) << "resolved with " << reply.value;
  return reply.ok ? std::string() : reply.value;
}

// The ids of a sprite list reply, in its order.
inline std::vector<uint32_t> ids_of(const json& sprites) {
  std::vector<uint32_t> ids;
  for (const auto& s : sprites) ids.push_back(s.at("id").get<uint32_t>());
  return ids;
}

inline std::vector<uint32_t> range(uint32_t from, uint32_t to) {
  std::vector<uint32_t> out;
  for (uint32_t id = from; id <= to; ++id) out.push_back(id);
  return out;
}

inline constexpr const char* kCannotDropPrivileges =
    "running as root, and the user id cannot be dropped to nobody here, so permission bits cannot deny";

// Runs `body` where permission bits bind: as the unprivileged user "nobody" in a child process
// when the tests run as root (root passes every permission check), else right here. Returns the
// reply, or none when root cannot drop its privileges here; the child's standard error goes where
// the parent's does.
inline std::optional<nimbrel::CommandReply> run_without_privileges(const std::function<nimbrel::CommandReply()>& body) {
  if (::geteuid() != 0) return body();
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    const auto reply = body();
    const std::string message = (reply.ok ? "1" : "0") + reply.value;
    (void)!::write(pipe_fds[1], message.data(), message.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string message;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, size_t(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || message.empty())
    throw std::runtime_error("the unprivileged child failed");
  return nimbrel::CommandReply{message[0] == '1', message.substr(1)};
}

}  // namespace sprite_test
