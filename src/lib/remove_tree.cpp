#include "lib/remove_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lib/posix_file.h"

namespace nimbrel {
namespace {

// Empties the folder open as `dir`. Names are collected before any removal, since a listing
// that is changed while it is read may skip entries.
std::error_code remove_contents(int dir) {
  const int listing_fd = ::dup(dir);
  if (listing_fd < 0) return last_error();
  DIR* listing = ::fdopendir(listing_fd);
  if (!listing) {
    const auto ec = last_error();
    ::close(listing_fd);
    return ec;
  }
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const auto listing_error = errno ? last_error() : std::error_code{};
  ::closedir(listing);
  if (listing_error) return listing_error;

  std::error_code first;
  for (const auto& name : names) {
    if (::unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT) continue;
    if (errno != EISDIR) {
      if (!first) first = last_error();
      continue;
    }
    const int child = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0) {
      if (!first) first = last_error();
      continue;
    }
    const auto ec = remove_contents(child);
    ::close(child);
    if (ec) {
      if (!first) first = ec;
      continue;
    }
    if (::unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT && !first) first = last_error();
  }
  return first;
}

}  // namespace

std::error_code remove_tree(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return last_error();
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0 ? std::error_code{} : last_error();

  const int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return last_error();
  const auto ec = remove_contents(dir);
  ::close(dir);
  if (ec) return ec;
  return ::rmdir(path.c_str()) == 0 ? std::error_code{} : last_error();
}

}  // namespace nimbrel
