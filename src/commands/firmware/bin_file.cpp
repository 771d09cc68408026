#include "commands/firmware/bin_file.h"

#include <sys/stat.h>

#include <utility>

#include "commands/firmware/bin_image.h"
#include "lib/posix_file.h"

namespace nimbrel {

namespace {

Failure no_bin_file(std::string cause) {
  return Failure{{}, "no firmware image file: " + cause, std::make_error_code(std::errc::no_such_file_or_directory)};
}

bool is_image_file(const struct stat& st) {
  return S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) == kBinImageSize;
}

}  // namespace

Result<std::vector<uint8_t>> read_bin_file(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return no_bin_file(os_error_text(last_error()));
  if (!S_ISREG(st.st_mode)) return no_bin_file("not a regular file");
  if (static_cast<uint64_t>(st.st_size) != kBinImageSize)
    return failure_because("file of " + std::to_string(st.st_size) + " bytes is no firmware image");

  // O_NONBLOCK: should the path have turned into a pipe since, opening it must not wait.
  const auto file = open_file(path, O_RDONLY | O_NONBLOCK);
  if (!file.ok()) return file.failure();
  // The file opened may not be the one measured: measure again what is actually read.
  if (::fstat(file.value().get(), &st) != 0) return os_failure(last_error());
  if (!is_image_file(st)) return failure_because("the file changed before it was read");

  auto bytes = read_head(file.value().get(), kBinImageSize);
  if (!bytes.ok()) return bytes.failure();
  if (bytes.value().size() != kBinImageSize) return failure_because("the file shrank while it was read");
  return std::move(bytes.value());
}

}  // namespace nimbrel
