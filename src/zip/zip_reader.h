#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/posix_file.h"
#include "zip/zip_error.h"

namespace nimbrel {

struct ZipEntry {
  std::string name;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t compressed_size = 0;
  uint64_t size = 0;
  uint64_t local_offset = 0;
};

// Reads the index of a ZIP archive (with ZIP64 end records and fields) and its entries' data.
// Sizes and counts in the file are checked against the file before anything is allocated.
class ZipReader {
 public:
  // The archive at `path`, or the failure: an I/O failure (is_io_failure) when the file cannot be
  // opened or read, an archive failure when it is no readable ZIP archive.
  static Result<std::unique_ptr<ZipReader>> open(const std::filesystem::path& path);
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  const std::vector<ZipEntry>& entries() const { return entries_; }
  // The first entry of that exact name, or null.
  const ZipEntry* find(std::string_view name) const;
  // An archive failure for an entry that cannot be read at all: encrypted, or another method.
  static Result<void> check_readable(const ZipEntry& entry);
  // The entry's data, decompressed and checked against its CRC-32, at most `limit` bytes.
  Result<void> read(const ZipEntry& entry, std::vector<unsigned char>& out, uint64_t limit) const;

 private:
  ZipReader(FileDescriptor fd, uint64_t size) : fd_(std::move(fd)), file_size_(size) {}
  Result<void> read_index();
  Result<void> read_at(uint64_t offset, size_t n, unsigned char* into) const;

  FileDescriptor fd_;
  uint64_t file_size_;
  std::vector<ZipEntry> entries_;
  std::unordered_map<std::string_view, size_t> by_name_;
};

}  // namespace nimbrel
