#include "commands/project/project_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "commands/project/entry_decoders.h"
#include "commands/project/zip_reader.h"
#include "commands/project/zip_writer.h"
#include "commands/sprites/sprite_listing.h"
#include "commands/sprites/sprite_names.h"
#include "commands/sprites/sprite_workspace.h"
#include "lib/error_wording.h"
#include "seal/seal.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

std::string log_zip_error(std::string_view message, const ZipError& error) {
  return error.code ? log_error(message, error.code) : log_error(message, error.cause);
}

// Reads a whole regular file of the working folder.
std::optional<std::error_code> read_whole(int dir, const char* name, ByteVector& out) {
  const int fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return last_error();
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const auto ec = last_error();
    ::close(fd);
    return ec;
  }
  out.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const auto ec = n < 0 ? last_error() : std::make_error_code(std::errc::io_error);
      ::close(fd);
      return ec;
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return std::nullopt;
}

// Temporary files of savers that were killed half-way ("{name}.{pid}.tmp" of a process that is
// gone): nobody else will ever remove them.
void remove_dead_savers_leftovers(const fs::path& folder, const std::string& name) {
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!listing) return;
  const std::string prefix = name + ".";
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view file = entry->d_name;
    if (!file.starts_with(prefix) || !file.ends_with(".tmp") || file.size() <= prefix.size() + 4) continue;
    const auto digits = file.substr(prefix.size(), file.size() - prefix.size() - 4);
    const auto pid = parse_sprite_number(digits);
    if (!pid || digits.front() == '+' || *pid == 0 || *pid > INT32_MAX || static_cast<pid_t>(*pid) == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(*pid), 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(listing), entry->d_name, 0);
  }
  ::closedir(listing);
}

// Writes the project archive into `fd`. Returns the rejection text, or none on success.
std::optional<std::string> write_project(int fd, const std::string& project_json) {
  ZipWriter zip(fd, dos_time_of(static_cast<int64_t>(std::time(nullptr))));
  ByteVector compressed;
  const auto* json_bytes = reinterpret_cast<const unsigned char*>(project_json.data());
  if (auto error = deflate_raw(std::span(json_bytes, project_json.size()), compressed))
    return log_error(kSaveFailed, *error);
  const auto sealed_project = seal(compressed, SealPurpose::project());
  if (!sealed_project) return log_error(kSaveFailed, "");
  if (auto error = zip.add_stored("project.enc", *sealed_project)) return log_zip_error(kSaveFailed, *error);

  auto dir = workspace_dir();
  if (!dir.ok()) return dir.error();
  DIR* listing = ::opendir(dir.value().c_str());
  if (!listing && errno != ENOENT) return log_error(kSaveFailed, last_error());
  if (listing) {
    std::optional<std::string> failure;
    ByteVector sprite;
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
      const auto id = packed_sprite_id(entry->d_name);
      if (!id) continue;
      // A project must always open again: no id past the pool, no sprite that is not a PNG.
      if (*id > kSpritePoolCeiling) {
        failure = log_error(kSaveFailed, "sprite id " + std::to_string(*id) + " exceeds the pool ceiling " +
                                             std::to_string(kSpritePoolCeiling));
        break;
      }
      if (auto ec = read_whole(::dirfd(listing), entry->d_name, sprite)) {
        failure = log_error(kSaveFailed, *ec);
        break;
      }
      if (auto size = png_size(std::span(sprite.data(), std::min(sprite.size(), kPngHeadSize))); !size.ok()) {
        failure = log_error(kSaveFailed, "sprite " + std::to_string(*id) + ": " + size.error());
        break;
      }
      const auto sealed = seal(sprite, SealPurpose::sprite(*id));
      if (!sealed) {
        failure = log_error(kSaveFailed, "");
        break;
      }
      if (auto error = zip.add_stored("sprites/" + std::to_string(*id) + ".enc", *sealed)) {
        failure = log_zip_error(kSaveFailed, *error);
        break;
      }
      errno = 0;
    }
    if (!failure && errno) failure = log_error(kSaveFailed, last_error());
    ::closedir(listing);
    if (failure) return failure;
  }
  if (auto error = zip.finish()) return log_zip_error(kSaveFailed, *error);
  return std::nullopt;
}

}  // namespace

CommandReply save_project(const std::string& path, const std::string& project_json) {
  const fs::path target(path);
  const std::string name = target.filename().string();
  if (name.empty() || !is_valid_utf8(name)) return CommandReply::error(log_error(kSaveFailed, "no file name in path: " + path));
  const fs::path temporary = target.parent_path() / (name + "." + std::to_string(::getpid()) + ".tmp");

  remove_dead_savers_leftovers(target.parent_path(), name);
  // Created fresh: a leftover from a crash is removed, and O_EXCL never follows a link planted
  // under the temporary name.
  if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return CommandReply::error(log_error(kSaveFailed, last_error()));
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return CommandReply::error(log_error(kSaveFailed, last_error()));

  auto failure = write_project(fd, project_json);
  if (!failure && ::fsync(fd) != 0) failure = log_error(kSaveFailed, last_error());
  if (::close(fd) != 0 && !failure) failure = log_error(kSaveFailed, last_error());
  if (!failure && ::rename(temporary.c_str(), target.c_str()) != 0) failure = log_error(kSaveFailed, last_error());
  if (failure) {
    ::unlink(temporary.c_str());
    return CommandReply::error(*failure);
  }
  // The rename itself is only durable once the folder is flushed.
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return CommandReply::null();
}

CommandReply load_project(const std::string& path) {
  ZipError error;
  const auto zip = ZipReader::open(path, error);
  if (!zip) {
    const auto message = error.kind == ZipError::Kind::io ? kProjectUnreadable : kNotAProject;
    return CommandReply::error(log_zip_error(message, error));
  }
  ByteVector sealed;
  if (const ZipEntry* entry = zip->find("project.enc")) {
    if (auto unreadable = ZipReader::check_readable(*entry)) return CommandReply::error(log_zip_error(kNotAProject, *unreadable));
    // A sealed entry is at most a little larger than the Deflate stream it holds.
    if (auto failure = zip->read(*entry, sealed, kProjectEntryLimit + kSealOverhead))
      return CommandReply::error(log_zip_error(kProjectUnreadable, *failure));
  }
  const auto compressed = open_sealed(sealed, SealPurpose::project());
  if (!compressed) return CommandReply::error(log_error(kNotAProject, ""));
  ByteVector json;
  if (auto failure = inflate_raw(*compressed, kProjectEntryLimit, json))
    return CommandReply::error(log_error(kNotAProject, *failure));
  const std::string text(json.begin(), json.end());
  if (!is_valid_utf8(text)) return CommandReply::error(log_error(kNotAProject, "stream did not contain valid UTF-8"));
  return CommandReply::text(text);
}

}  // namespace nimbrel
