#include "image/image_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "lib/posix_file.h"

namespace nimbrel {

Result<std::vector<uint8_t>> read_image_bytes(const std::filesystem::path& path, size_t limit) {
  // O_NONBLOCK keeps the open of a named pipe from waiting for a writer; it is refused below.
  const auto file = open_file(path, O_RDONLY | O_NONBLOCK);
  if (!file.ok()) return os_failure(file.failure().code, "could not open the image");
  const int fd = file.value().get();
  struct stat st {};
  if (::fstat(fd, &st) != 0) return os_failure(last_error(), "could not query the image");
  if (!S_ISREG(st.st_mode)) return failure_because("not a regular file");
  if (limit == 0 && static_cast<uint64_t>(st.st_size) > kMaxImageFileBytes)
    return failure_because("file of " + std::to_string(st.st_size) + " bytes is too large for an image");
  const auto file_size = static_cast<size_t>(st.st_size);
  // A file that shrank while it was read is decoded as it was read.
  auto bytes = read_head(fd, limit == 0 ? file_size : std::min(limit, file_size));
  if (!bytes.ok()) return os_failure(bytes.failure().code, "could not read the image");
  return std::move(bytes.value());
}

Result<void> write_file_bytes(const std::filesystem::path& path, std::string_view bytes) {
  const auto written = replace_file(
      path, std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), Durability::cache);
  if (!written.ok()) return os_failure(written.failure().code, "could not write " + path.string());
  return {};
}

}  // namespace nimbrel
