#include "commands/firmware/bin_file.h"

#include <sys/stat.h>

#include "commands/firmware/bin_image.h"
#include "lib/posix_file.h"

namespace nimbrel {

namespace {


bool is_image_file(const struct stat& st) {
  return S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) == kBinImageSize;
}

}  // namespace

std::variant<std::vector<uint8_t>, BinFileProblem> read_bin_file(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return BinFileProblem::missing;
  if (static_cast<uint64_t>(st.st_size) != kBinImageSize) return BinFileProblem::wrong_size;

  // O_NONBLOCK: should the path have turned into a pipe since, opening it must not wait.
  const auto file = open_file(path, O_RDONLY | O_NONBLOCK);
  if (!file.ok()) return BinFileProblem::unreadable;
  // The file opened may not be the one measured: measure again what is actually read.
  if (::fstat(file.value().get(), &st) != 0 || !is_image_file(st)) return BinFileProblem::unreadable;

  auto bytes = read_head(file.value().get(), kBinImageSize);
  // Failed, or shrank while read.
  if (!bytes.ok() || bytes.value().size() != kBinImageSize) return BinFileProblem::unreadable;
  return std::vector<uint8_t>(bytes.value().begin(), bytes.value().end());
}

}  // namespace nimbrel
