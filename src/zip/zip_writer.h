#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "zip/zip_error.h"

namespace nimbrel {

// The MS-DOS time and date of the moment given (UTC), or 1980-01-01 00:00 outside 1980 to 2107.
struct DosTime {
  uint16_t time = 0;
  uint16_t date = (1 << 5) | 1;
};
DosTime dos_time_of(int64_t unix_seconds);

// Writes a ZIP archive of Stored entries to an open file, front to back. Every entry carries the
// same time; an archive of more than 65,535 entries gets the ZIP64 end records.
class ZipWriter {
 public:
  ZipWriter(int fd, DosTime when) : fd_(fd), when_(when) {}

  Result<void> add_stored(std::string_view name, std::span<const unsigned char> data);
  // The same with the data's CRC-32 (zip_crc32) already known, as when it was taken on another thread.
  Result<void> add_stored(std::string_view name, std::span<const unsigned char> data, uint32_t crc);
  // Writes the central directory and the end records, and flushes what is buffered.
  Result<void> finish();

 private:
  Result<void> put(std::span<const unsigned char> bytes);
  Result<void> flush();

  int fd_;
  DosTime when_;
  uint64_t offset_ = 0;  // bytes of the archive so far, written or buffered
  std::vector<unsigned char> buffer_;
  std::vector<unsigned char> directory_;
  uint64_t entries_ = 0;
  std::unordered_set<std::string> names_;
};

}  // namespace nimbrel
