/*
 * Wraps POSIX file calls in Result values, and each failure carries errno and its text.
 * FileDescriptor owns one descriptor, and the open functions return it with close-on-exec set. The
 * read and write helpers loop over short transfers and EINTR. replace_file builds on these: it has
 * a callback write a fresh temporary file beside the target and can fsync it. It then closes the
 * file, checking the close, renames it over the target, and removes the temporary after any
 * failure.
 */
#include "lib/posix_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace nimbrel {

// This must be called right after the failing call, before anything else can change errno.
std::error_code last_error() { return {errno, std::system_category()}; }

std::string os_error_text(const std::error_code& code) {
  return code.message() + " (os error " + std::to_string(code.value()) + ")";
}

Failure os_failure(const std::error_code& code, std::string_view what) {
  std::string cause(what);
  // An empty `what` leaves just the OS text; otherwise the cause reads like "what: No such file or
  // directory (os error 2)".
  if (!cause.empty()) cause += ": ";
  return Failure{{}, cause + os_error_text(code), code};
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  // Without the self-move check the descriptor would be closed and then kept as if it were still
  // open.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

Result<void> FileDescriptor::close() {
  // close is not retried after EINTR: on Linux the descriptor is gone either way.
  if (::close(std::exchange(fd_, -1)) != 0) return os_failure(last_error());
  return {};
}

Result<FileDescriptor> open_file_at(int dir, const char* name, int flags, mode_t mode) {
  // O_CLOEXEC is added to whatever flags the caller passes.
  const int fd = retry_on_eintr([&] { return ::openat(dir, name, flags | O_CLOEXEC, mode); });
  if (fd < 0) return os_failure(last_error());
  return FileDescriptor(fd);
}

Result<FileDescriptor> open_file(const std::filesystem::path& path, int flags, mode_t mode) {
  return open_file_at(AT_FDCWD, path.c_str(), flags, mode);
}

Result<FileDescriptor> open_no_follow(const std::filesystem::path& path, int flags, mode_t mode) {
  return open_file_at(AT_FDCWD, path.c_str(), flags | O_NOFOLLOW, mode);
}

namespace {

// Reads until `out` is full or the file ends; returns how much arrived.
Result<size_t> read_into(int fd, std::span<unsigned char> out) {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = retry_on_eintr([&] { return ::read(fd, out.data() + done, out.size() - done); });
    if (n < 0) return os_failure(last_error());
    // A read of zero bytes is the end of the file, and the caller trims the buffer to `done`.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace

Result<std::vector<unsigned char>> read_all(int fd, uint64_t limit) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return os_failure(last_error());
  // The size comes from fstat and is checked against the limit before any buffer is allocated.
  if (static_cast<uint64_t>(st.st_size) > limit) return os_failure(std::make_error_code(std::errc::file_too_large));
  // A file that grew after fstat is read only up to the size fstat gave.
  std::vector<unsigned char> bytes(static_cast<size_t>(st.st_size));
  auto got = read_into(fd, bytes);
  if (!got.ok()) return got.failure();
  // A file that shrank while it was read is taken as it was read.
  bytes.resize(got.value());
  return bytes;
}

Result<std::vector<unsigned char>> read_head(int fd, size_t size) {
  std::vector<unsigned char> bytes(size);
  auto got = read_into(fd, bytes);
  if (!got.ok()) return got.failure();
  bytes.resize(got.value());
  return bytes;
}

Result<void> write_all(int fd, std::span<const unsigned char> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = retry_on_eintr([&] { return ::write(fd, bytes.data() + done, bytes.size() - done); });
    if (n < 0) return os_failure(last_error());
    done += static_cast<size_t>(n);
  }
  return {};
}

Result<void> write_all(int fd, std::string_view bytes) {
  return write_all(fd, std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

void open_missing_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // Only EBADF means the descriptor is closed, so any other outcome leaves it as it is.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is `fd` itself, since the lower ones are open by now.
    const int opened = ::open("/dev/null", O_RDWR);
    // When open already landed on `fd`, nothing needs to move.
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

std::filesystem::path temporary_path_for(const std::filesystem::path& path) {
  // For "notes.json" in process 4321 this gives "notes.json.4321.tmp" in the same folder, so the
  // later rename stays within one folder.
  return path.parent_path() / (path.filename().string() + "." + std::to_string(::getpid()) + ".tmp");
}

Result<void> replace_file(const std::filesystem::path& path, const std::function<Result<void>(int fd)>& write,
                          Durability durability, mode_t mode) {
  const auto temporary = temporary_path_for(path);
  // Created fresh: a leftover of a crash goes first, and O_EXCL never follows a link planted
  // under the temporary name.
  if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return os_failure(last_error());
  auto file = open_no_follow(temporary, O_WRONLY | O_CREAT | O_EXCL, mode);
  if (!file.ok()) return file.failure();

  Result<void> done = write(file.value().get());
  // The flush runs only for Durability::flushed and only after a successful write.
  if (done.ok() && durability == Durability::flushed && ::fsync(file.value().get()) != 0) done = os_failure(last_error());
  // The close always runs, but its failure replaces only a success, so the first error is the one
  // returned.
  if (auto closed = file.value().close(); done.ok() && !closed.ok()) done = closed;
  if (done.ok() && ::rename(temporary.c_str(), path.c_str()) != 0) done = os_failure(last_error());
  if (!done.ok()) {
    ::unlink(temporary.c_str());
    return done;
  }
  if (durability == Durability::flushed) {
    // The rename itself is only durable once the folder is flushed.
    const auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    if (auto dir = open_file(folder, O_RDONLY | O_DIRECTORY); dir.ok()) ::fsync(dir.value().get());
  }
  return {};
}

Result<void> replace_file(const std::filesystem::path& path, std::span<const unsigned char> bytes, Durability durability,
                          mode_t mode) {
  return replace_file(path, [&](int fd) { return write_all(fd, bytes); }, durability, mode);
}

Result<void> write_new_file(const std::filesystem::path& path, std::span<const unsigned char> bytes, mode_t mode) {
  // O_EXCL with O_NOFOLLOW fails on any existing name, link or file, instead of writing through
  // it.
  auto file = open_no_follow(path, O_WRONLY | O_CREAT | O_EXCL, mode);
  if (!file.ok()) return file.failure();
  Result<void> done = write_all(file.value().get(), bytes);
  if (auto closed = file.value().close(); done.ok() && !closed.ok()) done = closed;
  // The file is removed only after a failed write or close, leaving the name free.
  if (!done.ok()) ::unlink(path.c_str());
  return done;
}

}  // namespace nimbrel
