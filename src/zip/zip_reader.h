#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
  // The archive at `path`, or the error: an I/O error when the file cannot be opened or read,
  // an archive error when it is no readable ZIP archive.
  static std::unique_ptr<ZipReader> open(const std::filesystem::path& path, ZipError& error);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  const std::vector<ZipEntry>& entries() const { return entries_; }
  // The first entry of that exact name, or null.
  const ZipEntry* find(std::string_view name) const;
  // An archive error for an entry that cannot be read at all: encrypted, or another method.
  static std::optional<ZipError> check_readable(const ZipEntry& entry);
  // The entry's data, decompressed and checked against its CRC-32, at most `limit` bytes.
  std::optional<ZipError> read(const ZipEntry& entry, std::vector<unsigned char>& out, uint64_t limit) const;

 private:
  explicit ZipReader(int fd, uint64_t size) : fd_(fd), file_size_(size) {}
  std::optional<ZipError> read_index();
  std::optional<ZipError> read_at(uint64_t offset, size_t n, unsigned char* into) const;

  int fd_;
  uint64_t file_size_;
  std::vector<ZipEntry> entries_;
  std::unordered_map<std::string_view, size_t> by_name_;
};

}  // namespace nimbrel
