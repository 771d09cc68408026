// export_sprites_to_folder: every sprite file of the working folder, copied into a new folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <nlohmann/json.hpp>

#include "commands/sprites/sprite_commands.h"
#include "commands/sprites/sprite_listing.h"
#include "commands/sprites/sprite_names.h"
#include "commands/sprites/sprite_report.h"
#include "commands/sprites/sprite_workspace.h"
#include "lib/error_wording.h"
#include "lib/posix_file.h"

namespace nimbrel {

namespace fs = std::filesystem;

namespace {

// Upper bound on the numbered names tried, so a parent full of earlier exports ends in a refusal
// rather than an endless loop.
constexpr int kExportNameTries = 1000;

// A name that stays inside the chosen parent: no separator, not "." or "..".
bool is_plain_folder_name(const std::string& name) {
  // A NUL is refused as well, since `c_str()` would cut the name there and create a different
  // folder than the one named.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Creates parent/name, or parent/name_2 ... name_1000 while the earlier names exist.
Result<fs::path> create_export_folder(const fs::path& parent, const std::string& name) {
  // For the name "art" the tries are "art", "art_2", "art_3" and so on; mkdir fails with EEXIST on
  // a taken name, so a folder made by someone else between two tries is skipped rather than
  // reused.
  for (int n = 1; n <= kExportNameTries; ++n) {
    const fs::path candidate = parent / (n == 1 ? name : name + "_" + std::to_string(n));
    if (::mkdir(candidate.c_str(), 0755) == 0) return candidate;
    // Any failure other than an existing name, such as a missing parent or no permission, ends the
    // search at once.
    if (errno != EEXIST) return Failure{map_io_error("Could not create the export folder.", last_error())};
  }
  return Failure{"Could not find a free folder name for \"" + name + "\" after " + std::to_string(kExportNameTries) +
                 " tries."};
}

// Copies one file between two open folders.
Result<void> copy_sprite_file(int from_dir, const char* from_name, int to_dir, const char* to_name) {
  auto in = open_file_at(from_dir, from_name, O_RDONLY);
  if (!in.ok()) return in.failure();
  auto out = open_file_at(to_dir, to_name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!out.ok()) return out.failure();
  const int from = in.value().get(), to = out.value().get();
  // With null offsets copy_file_range moves both file offsets, so after a refusal the read/write
  // loop below carries on from where the kernel copy stopped.
  bool in_kernel = true;  // copy_file_range until the file systems refuse it
  unsigned char buffer[64 * 1024];
  for (;;) {
    ssize_t n = 0;
    if (in_kernel) {
      n = retry_on_eintr([&] { return ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0); });
      if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        in_kernel = false;
        continue;
      }
    } else {
      n = retry_on_eintr([&] { return ::read(from, buffer, sizeof buffer); });
      if (n > 0) {
        if (auto written = write_all(to, std::span(buffer, size_t(n))); !written.ok()) return written;
      }
    }
    if (n < 0) return os_failure(last_error());
    // Both paths return 0 only at the end of the source file.
    if (n == 0) break;
  }
  // Closing the output explicitly lets a write error reported only at close fail this sprite.
  return out.value().close();
}

}  // namespace

CommandReply export_sprites_to_folder(const std::string& parent_dir, const std::string& folder_name) {
  const auto folder = workspace_dir();
  if (!folder.ok()) return CommandReply::error(folder.error());
  if (!is_plain_folder_name(folder_name)) return CommandReply::error("That is not a valid folder name.");
  // Listed before the export folder is made, so an unreadable working folder leaves no empty
  // folder behind.
  const auto files = list_sprite_files(folder.value(), sprite_file_id);
  if (!files.ok()) return CommandReply::error(map_io_error(kSpritesUnreadable, files.failure().code));
  const auto target = create_export_folder(parent_dir, folder_name);
  if (!target.ok()) return CommandReply::error(target.error());

  uint32_t exported = 0;
  std::vector<SpriteFailure> failed;
  const int from_dir = ::open(folder.value().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int to_dir = ::open(target.value().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // One failed open is then reported as the failure of every sprite, and the reply still names the
  // new folder.
  const auto open_error = from_dir < 0 || to_dir < 0 ? last_error() : std::error_code{};
  for (const auto& file : files.value()) {
    const Result<void> copied = open_error ? Result<void>(os_failure(open_error))
                                           : copy_sprite_file(from_dir, file.name.c_str(), to_dir, sprite_file_name(file.id).c_str());
    if (copied.ok()) {
      ++exported;
      continue;
    }
    failed.push_back(map_sprite_failure(file.id, copied.failure()));
  }
  if (from_dir >= 0) ::close(from_dir);
  if (to_dir >= 0) ::close(to_dir);

  std::string out;
  out.reserve(128);
  out += "{\"dir\":";
  // Path bytes that are not UTF-8 are replaced in the JSON string instead of making the dump
  // throw.
  out += nlohmann::json(target.value().string()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  out += ",\"exported\":" + std::to_string(exported) + ',';
  write_failed_list(out, failed);
  out += '}';
  return CommandReply::json(std::move(out));
}

}  // namespace nimbrel
