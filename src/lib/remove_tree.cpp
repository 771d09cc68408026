/*
 * Removes a path without following links. lstat chooses between a plain unlink and a walk through
 * the folder. Folders are emptied depth-first through descriptors opened relative to their parent
 * with O_NOFOLLOW, and inside a folder the first error is kept while the walk goes on.
 */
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
Result<void> remove_contents(int dir) {
  // The duplicate is handed to the listing because closedir closes it, which leaves `dir` open for
  // the unlinkat calls.
  const int listing_fd = ::dup(dir);
  if (listing_fd < 0) return os_failure(last_error());
  DIR* listing = ::fdopendir(listing_fd);
  if (!listing) {
    const auto failure = os_failure(last_error());
    ::close(listing_fd);
    return failure;
  }
  std::vector<std::string> names;
  // readdir returns null both at the end and on error, so errno is cleared first to tell the two
  // apart.
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const auto listing_error = errno ? last_error() : std::error_code{};
  ::closedir(listing);
  if (listing_error) return os_failure(listing_error);

  Result<void> first;
  const auto keep_first = [&first](Failure failure) {
    if (first.ok()) first = std::move(failure);
  };
  for (const auto& name : names) {
    // ENOENT means the entry is already gone, which counts as done.
    if (::unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT) continue;
    // On Linux, unlinkat without AT_REMOVEDIR reports EISDIR for a folder, and only that case goes
    // on to the recursive branch.
    if (errno != EISDIR) {
      keep_first(os_failure(last_error()));
      continue;
    }
    // If the name was swapped for a link since the listing, O_NOFOLLOW makes this open fail
    // instead of entering the link's target.
    const auto child = open_file_at(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (!child.ok()) {
      keep_first(child.failure());
      continue;
    }
    if (const auto emptied = remove_contents(child.value().get()); !emptied.ok()) {
      keep_first(emptied.failure());
      continue;
    }
    if (::unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) keep_first(os_failure(last_error()));
  }
  return first;
}

}  // namespace

Result<void> remove_tree(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return os_failure(last_error());
  // A symbolic link, even one to a folder, is not a folder to lstat and is unlinked itself.
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0 ? Result<void>{} : os_failure(last_error());

  const auto dir = open_file(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (!dir.ok()) return dir.failure();
  if (const auto emptied = remove_contents(dir.value().get()); !emptied.ok()) return emptied;
  // rmdir runs only once the contents are fully removed.
  return ::rmdir(path.c_str()) == 0 ? Result<void>{} : os_failure(last_error());
}

}  // namespace nimbrel
