#include "commands/firmware/bin_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "commands/firmware/bin_image.h"

namespace nimbrel {

namespace {

// Closes the descriptor however the read ends.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool is_image_file(const struct stat& st) {
  return S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) == kBinImageSize;
}

}  // namespace

std::variant<std::vector<uint8_t>, BinFileProblem> read_bin_file(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return BinFileProblem::missing;
  if (static_cast<uint64_t>(st.st_size) != kBinImageSize) return BinFileProblem::wrong_size;

  // O_NONBLOCK: should the path have turned into a pipe since, opening it must not wait.
  const FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) return BinFileProblem::unreadable;
  // The file opened may not be the one measured: measure again what is actually read.
  if (::fstat(file.fd, &st) != 0 || !is_image_file(st)) return BinFileProblem::unreadable;

  std::vector<uint8_t> bytes(kBinImageSize);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return BinFileProblem::unreadable;  // failed, or shrank while read
    done += static_cast<size_t>(n);
  }
  return bytes;
}

}  // namespace nimbrel
