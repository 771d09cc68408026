/*
 * Writes a ZIP archive of uncompressed (Stored) entries in one forward pass. add_stored emits each
 * entry's local header and data at once, and appends the matching central directory record to
 * directory_ in memory. finish then writes that directory and the end record, with a ZIP64 end
 * record and locator in front of it when there are more than 65,535 entries. All output goes
 * through put, which advances offset_ and gathers bytes in a 1 MiB buffer before write_all. finish
 * must come after the last add_stored, because it takes the directory's offset and entry count
 * from that moment.
 */
#include "zip/zip_writer.h"

#include <ctime>

#include "lib/posix_file.h"
#include "zip/zip_crc.h"

namespace nimbrel {
namespace {

// 1 MiB. An addition that would push the buffer past this flushes it first, and a single block of
// this size or more skips the buffer entirely.
constexpr size_t kBufferSize = 1 << 20;
// The high byte 3 marks Unix in the "made by" field; the low byte 10 means format version 1.0.
constexpr uint16_t kMadeByUnixV10 = 0x030A;
constexpr uint16_t kNeededV10 = 10;
// Unix mode 0100644 (regular file, rw-r--r--) goes in the upper 16 bits of the external
// attributes, which is where ZIP tools read Unix permissions.
constexpr uint32_t kRegularFileRwRR = 0100644u << 16;
// Every size and offset is kept below this, because an all-ones 32-bit field would tell a reader
// to look for a ZIP64 extra field, and none is written.
constexpr uint64_t kMax32 = 0xFFFFFFFFu;

// Writes low byte first, and the casts drop every bit above 16, so callers may pass wider values;
// 0x1234 gives 0x34 then 0x12.
void le16(std::vector<unsigned char>& out, uint64_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}
void le32(std::vector<unsigned char>& out, uint64_t v) {
  le16(out, v);
  le16(out, v >> 16);
}
void le64(std::vector<unsigned char>& out, uint64_t v) {
  le32(out, v);
  le32(out, v >> 32);
}
void bytes(std::vector<unsigned char>& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

}  // namespace

// The seconds are halved because DOS time has 2-second steps, so 13:45:59 packs as 13<<11 | 45<<5
// | 29. The year is an offset of 7 bits, which gives 1980 to 2107. A failed conversion or an
// out-of-range year returns the default DosTime.
DosTime dos_time_of(int64_t unix_seconds) {
  const time_t t = static_cast<time_t>(unix_seconds);
  std::tm utc{};
  if (!::gmtime_r(&t, &utc)) return {};
  const int year = utc.tm_year + 1900;
  if (year < 1980 || year > 2107) return {};
  return {static_cast<uint16_t>((utc.tm_hour << 11) | (utc.tm_min << 5) | (utc.tm_sec / 2)),
          static_cast<uint16_t>(((year - 1980) << 9) | ((utc.tm_mon + 1) << 5) | utc.tm_mday)};
}

// Takes the CRC-32 here, then writes through the overload that is given one.
Result<void> ZipWriter::add_stored(std::string_view name, std::span<const unsigned char> data) {
  return add_stored(name, data, zip_crc32(data));
}

Result<void> ZipWriter::add_stored(std::string_view name, std::span<const unsigned char> data, uint32_t crc) {
  // The name length field is 16 bits wide.
  if (name.empty() || name.size() > 0xFFFF) return zip_archive_failure("invalid entry name");
  if (!names_.emplace(name).second) return zip_archive_failure("duplicate entry name: " + std::string(name));
  // Without ZIP64 extra fields no offset or size may reach 4 GiB.
  if (offset_ >= kMax32 || data.size() >= kMax32 || offset_ + 30 + name.size() + data.size() >= kMax32)
    return zip_archive_failure("project file too large for the archive format");

  // Sealed data is in memory whole, so the CRC and size go into the header before the data,
  // which gives the same bytes as seeking back to fill them in.
  std::vector<unsigned char> local;
  // A local header has 30 fixed bytes, followed by the name.
  local.reserve(30 + name.size());
  le32(local, 0x04034b50);
  le16(local, kNeededV10);
  le16(local, 0);  // flags
  le16(local, 0);  // Stored
  le16(local, when_.time);
  le16(local, when_.date);
  // Stored means the compressed and uncompressed sizes are equal, so the same value fills both
  // size fields.
  le32(local, crc);
  le32(local, data.size());
  le32(local, data.size());
  le16(local, name.size());
  le16(local, 0);  // extra field
  bytes(local, name);

  // The central directory copy of the header waits in memory until finish.
  le32(directory_, 0x02014b50);
  le16(directory_, kMadeByUnixV10);
  le16(directory_, kNeededV10);
  le16(directory_, 0);
  le16(directory_, 0);
  le16(directory_, when_.time);
  le16(directory_, when_.date);
  le32(directory_, crc);
  le32(directory_, data.size());
  le32(directory_, data.size());
  le16(directory_, name.size());
  le16(directory_, 0);  // extra field
  le16(directory_, 0);  // comment
  le16(directory_, 0);  // disk
  le16(directory_, 0);  // internal attributes
  le32(directory_, kRegularFileRwRR);
  // offset_ has not yet grown for this entry, so it still points at where this local header will
  // start.
  le32(directory_, offset_);
  bytes(directory_, name);
  ++entries_;

  // put advances offset_ by the header and then by the data, which leaves it at the start of the
  // next entry.
  if (auto done = put(local); !done.ok()) return done;
  return put(data);
}

Result<void> ZipWriter::finish() {
  // Once every entry is written, offset_ is where the central directory begins.
  const uint64_t directory_offset = offset_;
  const uint64_t directory_size = directory_.size();
  // The classic end record holds the directory's size and offset in 32-bit fields.
  if (directory_offset + directory_size >= kMax32) return zip_archive_failure("project file too large for the archive format");
  std::vector<unsigned char> end;
  // The end record counts entries in 16 bits. Above 65,535, the count goes in the ZIP64 record and
  // the 16-bit fields are set to 0xFFFF.
  const bool zip64 = entries_ > 0xFFFF;
  if (zip64) {
    // The ZIP64 end record sits right after the directory, and the locator that follows it points
    // back here.
    const uint64_t record_offset = directory_offset + directory_size;
    le32(end, 0x06064b50);
    // The record is 56 bytes in all; 44 leaves out its 4-byte signature and this 8-byte size
    // field.
    le64(end, 44);          // size of the rest of this record
    le16(end, 0x032D);      // made by: Unix, version 4.5
    le16(end, 45);          // needed: 4.5, the first with ZIP64
    le32(end, 0);           // this disk
    le32(end, 0);           // disk of the directory
    le64(end, entries_);    // entries on this disk
    le64(end, entries_);    // entries in all
    le64(end, directory_size);
    le64(end, directory_offset);
    le32(end, 0x07064b50);  // locator
    le32(end, 0);
    le64(end, record_offset);
    le32(end, 1);           // disks in all
  }
  // The classic end record is always written, last in the file.
  le32(end, 0x06054b50);
  le16(end, 0);
  le16(end, 0);
  le16(end, zip64 ? 0xFFFF : entries_);
  le16(end, zip64 ? 0xFFFF : entries_);
  le32(end, directory_size);
  le32(end, directory_offset);
  le16(end, 0);  // comment
  if (auto done = put(directory_); !done.ok()) return done;
  if (auto done = put(end); !done.ok()) return done;
  return flush();
}

// offset_ counts bytes as soon as they are accepted, before they reach the file. For example, with
// 900 KiB buffered and 200 KiB more arriving, the total of 1100 KiB is over the limit, so the
// buffer is flushed and then takes the 200 KiB. Flushing before a direct write keeps the bytes in
// order.
Result<void> ZipWriter::put(std::span<const unsigned char> data) {
  offset_ += data.size();
  if (buffer_.size() + data.size() > kBufferSize) {
    if (auto done = flush(); !done.ok()) return done;
  }
  if (data.size() >= kBufferSize) return write_all(fd_, data);
  buffer_.insert(buffer_.end(), data.begin(), data.end());
  return {};
}

// The buffer is emptied even when the write fails.
Result<void> ZipWriter::flush() {
  auto written = write_all(fd_, buffer_);
  buffer_.clear();
  return written;
}

}  // namespace nimbrel
