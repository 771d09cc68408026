#include "image/image_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbrel {

ImageError io_image_error(std::string_view what, int error_number) {
  const std::error_code code(error_number, std::system_category());
  return {std::string(what) + ": " + code.message() + " (os error " + std::to_string(error_number) + ")", code};
}

std::variant<std::vector<uint8_t>, ImageError> read_image_bytes(const std::filesystem::path& path, size_t limit) {
  // O_NONBLOCK keeps the open of a named pipe from waiting for a writer; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return io_image_error("could not open the image", errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return io_image_error("could not query the image", e);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return ImageError{"not a regular file", {}};
  }
  if (limit == 0 && static_cast<uint64_t>(st.st_size) > kMaxImageFileBytes) {
    ::close(fd);
    return ImageError{"file of " + std::to_string(st.st_size) + " bytes is too large for an image", {}};
  }
  const auto file_size = static_cast<size_t>(st.st_size);
  std::vector<uint8_t> bytes(limit == 0 ? file_size : std::min(limit, file_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      return io_image_error("could not read the image", e);
    }
    if (n == 0) break;  // shrank while reading: decode what is there
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

std::optional<ImageError> write_file_bytes(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return io_image_error("could not create " + path.string(), errno);
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      return io_image_error("could not write " + path.string(), e);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::close(fd) != 0) return io_image_error("could not write " + path.string(), errno);
  return std::nullopt;
}

}  // namespace nimbrel
