#pragma once
// The program's one way to talk to files through POSIX: descriptors that close themselves, whole
// reads and writes that survive signals and short transfers, opens that never follow a link, and
// replacement of a file through a temporary file and a rename.
#include <fcntl.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "lib/result.h"

namespace nimbrel {

// errno as an error code.
std::error_code last_error();

// "No such file or directory (os error 2)": how a system error appears in the diagnostic log.
std::string os_error_text(const std::error_code& code);

// A failure whose cause is the system error `code`, with `what` (if any) leading the cause.
Failure os_failure(const std::error_code& code, std::string_view what = {});

// Calls `call` again while a signal interrupts it before it did anything.
template <class Call>
auto retry_on_eintr(Call call) {
  for (;;) {
    auto result = call();
    if (!(result < 0 && errno == EINTR)) return result;
  }
}

// An open file descriptor, closed when it goes out of scope.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes now, so that a write the system only reports at close is not lost.
  Result<void> close();

 private:
  int fd_ = -1;
};

// Opens with close-on-exec (a program the opener starts must not inherit our files).
Result<FileDescriptor> open_file(const std::filesystem::path& path, int flags, mode_t mode = 0);
Result<FileDescriptor> open_file_at(int dir, const char* name, int flags, mode_t mode = 0);
// The same, refusing a symbolic link in the last component instead of following it.
Result<FileDescriptor> open_no_follow(const std::filesystem::path& path, int flags, mode_t mode = 0);

// The whole content of an open regular file; more than `limit` bytes is refused (EFBIG) before
// anything is read.
Result<std::vector<unsigned char>> read_all(int fd, uint64_t limit = UINT64_MAX);
// At most `size` bytes from the start of an open file (fewer when the file is shorter).
Result<std::vector<unsigned char>> read_head(int fd, size_t size);
Result<void> write_all(int fd, std::span<const unsigned char> bytes);
Result<void> write_all(int fd, std::string_view bytes);

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed. Called first thing at
// start-up: a closed standard stream would otherwise be the number the next open file gets (the
// display connection), and diagnostics would be written into it.
void open_missing_standard_streams();

enum class Durability { cache, flushed };

// "{name}.{pid}.tmp" beside `path`: the temporary file a replacement of `path` writes first.
std::filesystem::path temporary_path_for(const std::filesystem::path& path);

// Replaces `path` with what `write` puts into a fresh temporary file beside it, by a rename: the
// file is the old one or the whole new one, never anything between, and a link planted at `path`
// or at the temporary name is replaced, never followed. `flushed` makes the new file and its
// folder durable before the call returns.
Result<void> replace_file(const std::filesystem::path& path, const std::function<Result<void>(int fd)>& write,
                          Durability durability, mode_t mode = 0644);
Result<void> replace_file(const std::filesystem::path& path, std::span<const unsigned char> bytes,
                          Durability durability = Durability::cache, mode_t mode = 0644);

// Writes `bytes` into a file it creates at `path`. A name that is taken, by a file or by a link,
// fails with EEXIST and is left alone; a write that fails removes the file again, so the name is
// free as before. Nothing is flushed.
Result<void> write_new_file(const std::filesystem::path& path, std::span<const unsigned char> bytes, mode_t mode = 0644);

}  // namespace nimbrel
