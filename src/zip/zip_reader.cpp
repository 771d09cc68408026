/*
 * Opens a ZIP archive file and reads its central directory into memory, then reads single entries
 * on demand. open checks that the file is regular, builds a reader and runs read_index, which
 * finds the end record, follows a ZIP64 locator when present, checks bounds and parses every
 * directory entry into entries_ and a name map. read locates an entry's data through its local
 * header, reads it, decodes it via decode_entry and checks its size and CRC-32. Every file read
 * goes through read_at, which refuses ranges past the size recorded at open.
 */
#include "zip/zip_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "lib/posix_file.h"
#include "zip/entry_decoders.h"
#include "zip/zip_crc.h"

namespace nimbrel {
namespace {

// Fixed parts of the ZIP records, before their variable names, extras and comments.
constexpr size_t kEndRecordSize = 22, kLocatorSize = 20, kZip64EndSize = 56, kDirectoryEntrySize = 46,
                 kLocalHeaderSize = 30;

// Little-endian readers; callers make sure the bytes exist.
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) { return le16(p) | (uint32_t{le16(p + 2)} << 16); }
uint64_t le64(const unsigned char* p) { return le32(p) | (uint64_t{le32(p + 4)} << 32); }

// Fills the header values that were too large for their 32-bit fields from the ZIP64 extra field.
bool apply_zip64_extra(const unsigned char* extra, size_t length, ZipEntry& entry, bool need_size, bool need_csize,
                       bool need_offset) {
  size_t pos = 0;
  // Walks records of a 16-bit id and a 16-bit data size; a record running past the field fails.
  while (pos + 4 <= length) {
    const uint16_t id = le16(extra + pos), size = le16(extra + pos + 2);
    if (pos + 4 + size > length) return false;
    if (id == 0x0001) {
      const unsigned char* field = extra + pos + 4;
      size_t left = size;
      // The ZIP64 record lists only the values whose 32-bit field was all ones, in the order size,
      // compressed size, offset; with only the compressed size needed, its 8 bytes come first.
      for (auto [needed, target] : {std::pair{need_size, &entry.size}, std::pair{need_csize, &entry.compressed_size},
                                    std::pair{need_offset, &entry.local_offset}}) {
        if (!needed) continue;
        if (left < 8) return false;
        *target = le64(field);
        field += 8;
        left -= 8;
      }
      // Values not needed keep their 32-bit reading; records after this one are not examined.
      return true;
    }
    pos += 4 + size;
  }
  // Without a ZIP64 record, success only when no value needed one.
  return !(need_size || need_csize || need_offset);
}

}  // namespace

Result<std::unique_ptr<ZipReader>> ZipReader::open(const std::filesystem::path& path) {
  // Non-blocking, so that a named pipe chosen by mistake is refused below instead of waited on.
  auto file = open_file(path, O_RDONLY | O_NONBLOCK);
  if (!file.ok()) return file.failure();
  struct stat st {};
  if (::fstat(file.value().get(), &st) != 0) return os_failure(last_error());
  // Only regular files pass: a directory gets an OS error, other kinds an I/O failure.
  if (!S_ISREG(st.st_mode))
    return S_ISDIR(st.st_mode) ? os_failure(std::make_error_code(std::errc::is_a_directory))
                               : zip_io_failure("not a regular file");
  // The size taken here bounds every later read_at.
  std::unique_ptr<ZipReader> reader(new ZipReader(std::move(file.value()), static_cast<uint64_t>(st.st_size)));
  // The constructor is private, so a reader exists outside this class only after its index has
  // been read.
  if (auto index = reader->read_index(); !index.ok()) return index.failure();
  return reader;
}

Result<void> ZipReader::read_at(uint64_t offset, size_t n, unsigned char* into) const {
  // Comparing n with the room after offset keeps offset + n from overflowing.
  if (offset > file_size_ || n > file_size_ - offset) return zip_archive_failure("data beyond the end of the file");
  size_t done = 0;
  while (done < n) {
    const ssize_t got =
        retry_on_eintr([&] { return ::pread(fd_.get(), into + done, n - done, static_cast<off_t>(offset + done)); });
    if (got < 0) return os_failure(last_error());
    // pread returning 0 means the file is now shorter than the size recorded at open.
    if (got == 0) return zip_io_failure("unexpected end of file");
    done += static_cast<size_t>(got);
  }
  return {};
}

Result<void> ZipReader::read_index() {
  if (file_size_ < kEndRecordSize) return zip_archive_failure("invalid Zip archive: no end of central directory record");
  // The end record sits in the last 22 bytes plus a comment of at most 65,535 bytes.
  const size_t tail_size = static_cast<size_t>(std::min<uint64_t>(file_size_, kEndRecordSize + 0xFFFF));
  const uint64_t tail_offset = file_size_ - tail_size;
  std::vector<unsigned char> tail(tail_size);
  if (auto done = read_at(tail_offset, tail_size, tail.data()); !done.ok()) return done;
  // Scans backward from the last spot an end record fits, so the one nearest the end wins; a
  // 100-byte file checks offsets 78 down to 0. Its comment length at offset 20 must fit in the
  // tail.
  size_t end = tail_size - kEndRecordSize + 1;
  bool found = false;
  while (end-- > 0) {
    if (le32(&tail[end]) == 0x06054b50 && end + kEndRecordSize + le16(&tail[end + 20]) <= tail_size) {
      found = true;
      break;
    }
  }
  if (!found) return zip_archive_failure("invalid Zip archive: no end of central directory record");
  const unsigned char* record = &tail[end];
  // Both disk numbers must be zero.
  if (le16(record + 4) != 0 || le16(record + 6) != 0) return zip_archive_failure("multi-disk archives are not supported");
  uint64_t count = le16(record + 10);
  uint64_t directory_size = le32(record + 12);
  uint64_t directory_offset = le32(record + 16);
  const uint64_t end_offset = tail_offset + end;

  // A ZIP64 locator, when present, sits just before the end record and points at the ZIP64 end
  // record, whose 64-bit values replace the 32-bit ones.
  if (end_offset >= kLocatorSize) {
    unsigned char locator[kLocatorSize];
    if (auto done = read_at(end_offset - kLocatorSize, kLocatorSize, locator); !done.ok()) return done;
    if (le32(locator) == 0x07064b50) {
      const uint64_t zip64_offset = le64(locator + 8);
      unsigned char zip64[kZip64EndSize];
      // The ZIP64 end record must lie before the end record.
      if (zip64_offset >= end_offset || !read_at(zip64_offset, kZip64EndSize, zip64).ok() || le32(zip64) != 0x06064b50)
        return zip_archive_failure("invalid Zip archive: bad ZIP64 end record");
      count = le64(zip64 + 32);
      directory_size = le64(zip64 + 40);
      directory_offset = le64(zip64 + 48);
    }
  }
  // The directory must end at or before the end record; written as a subtraction to avoid
  // overflow.
  if (directory_offset > end_offset || directory_size > end_offset - directory_offset)
    return zip_archive_failure("invalid Zip archive: central directory out of bounds");
  // Every entry takes at least 46 bytes, so the count cannot promise more than the size holds.
  if (count > directory_size / kDirectoryEntrySize) return zip_archive_failure("invalid Zip archive: entry count too large");

  // Allocated only after the bounds checks, so it is never larger than the file.
  std::vector<unsigned char> directory(static_cast<size_t>(directory_size));
  if (auto done = read_at(directory_offset, directory.size(), directory.data()); !done.ok()) return done;
  entries_.reserve(static_cast<size_t>(count));
  size_t pos = 0;
  for (uint64_t i = 0; i < count; ++i) {
    if (directory.size() - pos < kDirectoryEntrySize || le32(&directory[pos]) != 0x02014b50)
      return zip_archive_failure("invalid Zip archive: bad central directory entry");
    const unsigned char* h = &directory[pos];
    const size_t name_len = le16(h + 28), extra_len = le16(h + 30), comment_len = le16(h + 32);
    // Name, extra field and comment must fit in what remains of the directory.
    if (directory.size() - pos - kDirectoryEntrySize < name_len + extra_len + comment_len)
      return zip_archive_failure("invalid Zip archive: central directory entry out of bounds");
    ZipEntry entry;
    entry.flags = le16(h + 8);
    entry.method = le16(h + 10);
    entry.crc = le32(h + 16);
    entry.compressed_size = le32(h + 20);
    entry.size = le32(h + 24);
    entry.local_offset = le32(h + 42);
    entry.name.assign(reinterpret_cast<const char*>(h + kDirectoryEntrySize), name_len);
    // Only fields reading all ones are taken from the ZIP64 extra field.
    if (!apply_zip64_extra(h + kDirectoryEntrySize + name_len, extra_len, entry, entry.size == 0xFFFFFFFF,
                           entry.compressed_size == 0xFFFFFFFF, entry.local_offset == 0xFFFFFFFF))
      return zip_archive_failure("invalid Zip archive: bad ZIP64 extra field");
    entries_.push_back(std::move(entry));
    pos += kDirectoryEntrySize + name_len + extra_len + comment_len;
  }
  by_name_.reserve(entries_.size());
  // emplace keeps the first index for a repeated name, so find returns the first entry; the keys
  // view names stored in entries_, which is not changed after this point.
  for (size_t i = 0; i < entries_.size(); ++i) by_name_.emplace(entries_[i].name, i);
  return {};
}

const ZipEntry* ZipReader::find(std::string_view name) const {
  const auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : &entries_[it->second];
}

Result<void> ZipReader::check_readable(const ZipEntry& entry) {
  // Bit 0 of the general-purpose flags marks encryption.
  if (entry.flags & 0x0001) return zip_archive_failure("encrypted entries are not supported: " + entry.name);
  if (!is_readable_method(entry.method))
    return zip_archive_failure("unsupported compression method " + std::to_string(entry.method) + ": " + entry.name);
  return {};
}

Result<void> ZipReader::read(const ZipEntry& entry, std::vector<unsigned char>& out, uint64_t limit) const {
  if (auto done = check_readable(entry); !done.ok()) return done;
  unsigned char local[kLocalHeaderSize];
  if (auto done = read_at(entry.local_offset, kLocalHeaderSize, local); !done.ok()) return done;
  if (le32(local) != 0x04034b50) return zip_io_failure("invalid local file header: " + entry.name);
  // The local header's own name and extra lengths, which may differ from the central directory's,
  // place the data.
  const uint64_t data_offset = entry.local_offset + kLocalHeaderSize + le16(local + 26) + le16(local + 28);
  if (data_offset > file_size_ || entry.compressed_size > file_size_ - data_offset)
    return zip_io_failure("entry data beyond the end of the file: " + entry.name);
  // A stored entry is copied as is, so its two sizes must agree.
  if (entry.method == 0 && entry.compressed_size != entry.size)
    return zip_io_failure("stored entry sizes differ: " + entry.name);
  // Refuses before any data is read when the header already exceeds the limit.
  if (entry.size > limit) return zip_io_failure("entry larger than allowed: " + entry.name);

  std::vector<unsigned char> compressed;
  // Stored data is read straight into out; other methods read into a temporary and decode into
  // out.
  std::vector<unsigned char>& raw = entry.method == 0 ? out : compressed;
  raw.resize(static_cast<size_t>(entry.compressed_size));
  if (auto done = read_at(data_offset, raw.size(), raw.data()); !done.ok()) return done;
  if (entry.method != 0) {
    // Flag bit 1 is passed as the LZMA end-marker flag; decode_entry caps output at the smaller of
    // limit and the declared size.
    if (auto decoded = decode_entry(entry.method, entry.flags & 0x0002, compressed, entry.size, limit, out); !decoded.ok())
      return zip_io_failure(decoded.failure().cause + ": " + entry.name);
  }
  // Catches a stream that ends short of the declared size, which the decoders accept.
  if (out.size() != entry.size) return zip_io_failure("entry size differs from its header: " + entry.name);
  // The CRC covers the decoded bytes, whatever the method.
  if (zip_crc32(out) != entry.crc)
    return zip_io_failure("invalid checksum: " + entry.name);
  return {};
}

}  // namespace nimbrel
