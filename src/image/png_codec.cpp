/*
 * Reads and writes PNG through libpng, working only on memory buffers. png_header_size checks the
 * signature and the IHDR chunk by hand, including its CRC through zlib, before any decoding.
 * decode_png first looks for an animated PNG whose default image is not part of the animation. If
 * it finds one, it rebuilds the first frame as a stand-alone PNG, decodes that, and places it on a
 * transparent canvas of the header's size; otherwise it decodes the file directly. Reading and
 * writing both send libpng's allocations through a per-thread block cache, and libpng's errors
 * through a handler that records the message and longjmps.
 */
#include "image/png_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "image/image_file.h"
#include "image/image_formats.h"

namespace nimbrel {

namespace {

// The eight PNG signature bytes: png_header_size compares the start of the file with them, and
// hidden_first_frame puts them in front of the rebuilt frame.
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// libpng reports through these: the message is kept, and errors leave through longjmp.
struct PngMessages {
  // The last error text from libpng. When it stays empty, callers fall back to a generic message.
  std::string error;
};

// Stores the message in the PngMessages registered as the error pointer, then jumps to the setjmp
// in decode_png_image or write_png_rows; it does not return.
void on_png_error(png_structp png, png_const_charp message) {
  auto* messages = static_cast<PngMessages*>(png_get_error_ptr(png));
  messages->error = message;
  png_longjmp(png, 1);
}
// Warnings are dropped, so libpng prints nothing and reading or writing goes on.
void on_png_warning(png_structp, png_const_charp) {}

// Read cursor over the in-memory file; read_from_memory only moves pos forward and never past
// data.size().
struct MemoryReader {
  std::span<const uint8_t> data;
  size_t pos = 0;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // Comparing the remaining bytes with length cannot overflow. With 100 bytes, pos 96 and length
  // 8, 4 < 8 raises an error instead of reading past the end. png_error longjmps, so the copy
  // below is not reached.
  if (reader->data.size() - reader->pos < length) png_error(png, "file ends early");
  std::memcpy(out, reader->data.data() + reader->pos, length);
  reader->pos += length;
}

// zlib's state (about 256 KiB for deflate, in a few large blocks) is allocated and freed for every
// sprite. glibc hands such memory back to the system at each free and faults it in afresh at the
// next allocation, which made a folder import several times slower than the encoding itself.
// Freed blocks are therefore kept, per thread, for the next image.
class BlockCache {
 public:
  ~BlockCache() {
    for (void* block : blocks_) std::free(block);
  }
  // A cached block is reused only when its stored size matches exactly. The match is swapped with
  // the last entry and popped, so cache order is not kept. Otherwise it allocates header plus size
  // and records size in the header. It returns the payload past the header, or nullptr when malloc
  // fails.
  void* take(size_t size) {
    for (size_t i = 0; i < blocks_.size(); ++i) {
      if (size_of(blocks_[i]) != size) continue;
      void* block = blocks_[i];
      blocks_[i] = blocks_.back();
      blocks_.pop_back();
      return payload(block);
    }
    void* block = std::malloc(kHeader + size);
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof size);
    return payload(block);
  }
  // Takes only pointers that take returned, stepping back kHeader bytes to the real block. At most
  // kMaxBlocks blocks are kept; any beyond that are freed at once.
  void give_back(void* pointer) {
    if (!pointer) return;
    void* block = static_cast<char*>(pointer) - kHeader;
    if (blocks_.size() < kMaxBlocks) blocks_.push_back(block);
    else std::free(block);
  }

 private:
  // The size prefix fills a whole max_align_t slot, so the payload after it keeps malloc's
  // alignment.
  static constexpr size_t kHeader = alignof(std::max_align_t);
  static constexpr size_t kMaxBlocks = 16;
  static size_t size_of(void* block) {
    size_t size;
    std::memcpy(&size, block, sizeof size);
    return size;
  }
  static void* payload(void* block) { return static_cast<char*>(block) + kHeader; }
  std::vector<void*> blocks_;
};

// One cache per thread, so take and give_back need no lock. Each libpng struct here is created and
// destroyed within one call, so its blocks go back to the thread that allocated them.
thread_local BlockCache block_cache;

// These are passed to png_create_read_struct_2 and png_create_write_struct_2, so every libpng
// allocation for those structs goes through the cache.
png_voidp cached_malloc(png_structp, png_alloc_size_t size) { return block_cache.take(size); }
void cached_free(png_structp, png_voidp pointer) { block_cache.give_back(pointer); }

// Encoded bytes are appended to the std::string given to png_set_write_fn. Flushing has nothing to
// do because the output is in memory.
void write_to_string(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void flush_nothing(png_structp) {}

}  // namespace

// The checks run in order: signature, then at least kPngHeaderBytes (8 signature + 4 length + 4
// type + 13 data + 4 CRC = 33), then IHDR length and type, then the CRC over type plus data (17
// bytes from ihdr+4) against the big-endian value at ihdr+21. Width and height must lie between 1
// and 2^31-1, the PNG limit.
Result<ImageSize> png_header_size(Bytes head) {
  if (head.size() < 8 || std::memcmp(head.data(), kSignature, 8) != 0) return failure_because("not a PNG file: bad signature");
  if (head.size() < kPngHeaderBytes) return failure_because("file too short for a PNG header");
  const uint8_t* ihdr = head.data() + 8;
  if (read_be32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0) return failure_because("not a PNG file: IHDR chunk missing");
  if (crc32(crc32(0, nullptr, 0), ihdr + 4, 17) != read_be32(ihdr + 21)) return failure_because("IHDR: CRC error");
  const uint32_t width = read_be32(ihdr + 8);
  const uint32_t height = read_be32(ihdr + 12);
  if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
    return failure_because("invalid PNG image size " + std::to_string(width) + "x" + std::to_string(height));
  return ImageSize{width, height};
}

namespace {

// Builds one chunk: the body length in big-endian, the type, the body, and a CRC-32 over type and
// body. type must be exactly 4 characters, because the CRC reads 4 bytes of it.
std::string png_chunk(std::string_view type, std::string_view body) {
  std::string out;
  const auto put32 = [&out](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char(v >> shift);
  };
  put32(uint32_t(body.size()));
  out.append(type).append(body);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
  put32(uint32_t(crc));
  return out;
}

// The first frame of an animated PNG whose default image is not part of the animation: a
// stand-alone PNG made of the first frame control's size and its frame data, and where the
// frame lies on the canvas. Debian's libpng reads no animation chunks, so they are taken apart here.
struct HiddenFirstFrame {
  std::string png;
  uint32_t width = 0, height = 0, x = 0, y = 0;
};

std::optional<HiddenFirstFrame> hidden_first_frame(Bytes data) {
  bool animated = false, frame_before_image = false, image_seen = false, collecting = false;
  std::string ihdr, palette_chunks, frame_data;
  HiddenFirstFrame frame;
  // Walks the chunks from just after the signature. Each chunk has 12 bytes of framing (length,
  // type, CRC) around its body; a length running past the data ends the search with no frame.
  for (size_t at = 8; at + 12 <= data.size();) {
    const uint32_t length = read_be32(&data[at]);
    if (length > data.size() - at - 12) return std::nullopt;
    const std::string_view type(reinterpret_cast<const char*>(&data[at + 4]), 4);
    const std::string_view body(reinterpret_cast<const char*>(&data[at + 8]), length);
    at += 12 + size_t{length};
    // Only PLTE and tRNS chunks before the first IDAT are copied for the rebuilt file. The IHDR
    // body is kept so it can be reused with the frame's size.
    if (type == "IHDR") ihdr = body;
    else if (type == "acTL") animated = true;
    else if ((type == "PLTE" || type == "tRNS") && !image_seen) palette_chunks += png_chunk(type, body);
    else if (type == "IDAT") image_seen = true;
    else if (type == "fcTL" && length >= 26) {
      // An fcTL before any IDAT means the default image is itself the first frame, and decode_png
      // then reads the file normally.
      if (!image_seen) frame_before_image = true;
      // A second fcTL after collecting has started ends the first frame's data.
      if (collecting) break;
      if (!image_seen) continue;
      // The fcTL body holds a sequence number at offset 0, then width, height, x offset and y
      // offset as 32-bit big-endian values.
      frame.width = read_be32(reinterpret_cast<const uint8_t*>(body.data()) + 4);
      frame.height = read_be32(reinterpret_cast<const uint8_t*>(body.data()) + 8);
      frame.x = read_be32(reinterpret_cast<const uint8_t*>(body.data()) + 12);
      frame.y = read_be32(reinterpret_cast<const uint8_t*>(body.data()) + 16);
      collecting = true;
    } else if (type == "fdAT" && collecting && length >= 4) {
      // Each fdAT body starts with a 4-byte sequence number. The rest is compressed data, joined
      // across chunks as consecutive IDATs would be.
      frame_data.append(body.substr(4));
    } else if (type == "IEND") {
      break;
    }
  }
  // A frame is returned only if the file has acTL, its first fcTL comes after the default image,
  // frame data was collected, and IHDR had the standard 13 bytes.
  if (!animated || frame_before_image || !collecting || ihdr.size() != 13) return std::nullopt;
  std::string frame_ihdr = ihdr;
  // Overwrites the first 8 IHDR bytes with the frame's width and height in big-endian, keeping the
  // canvas's bit depth and colour type. For example, width 320 gives bytes 00 00 01 40.
  for (int i = 0; i < 4; ++i) {
    frame_ihdr[i] = char(frame.width >> (24 - 8 * i));
    frame_ihdr[4 + i] = char(frame.height >> (24 - 8 * i));
  }
  frame.png = std::string(reinterpret_cast<const char*>(kSignature), 8) + png_chunk("IHDR", frame_ihdr) + palette_chunks +
              png_chunk("IDAT", frame_data) + png_chunk("IEND", "");
  return frame;
}

Result<RgbaImage> decode_png_image(Bytes data);

}  // namespace

Result<RgbaImage> decode_png(Bytes data) {
  const auto head = png_header_size(data);
  if (!head.ok()) return head.failure();
  // Only this APNG case takes the detour. Every other PNG is decoded as it is, including
  // animations whose default image is the first frame.
  const auto hidden = hidden_first_frame(data);
  if (!hidden) return decode_png_image(data);
  // The canvas was checked by the caller; a frame must lie inside it before it is decoded.
  const auto canvas_size = head.value();
  // The sums are taken in 64 bits so that a large offset cannot wrap. For example, x 4294967290
  // plus width 10 would wrap to 4 in 32 bits.
  if (uint64_t{hidden->x} + hidden->width > canvas_size.width || uint64_t{hidden->y} + hidden->height > canvas_size.height)
    return failure_because("APNG frame outside the canvas");
  auto decoded = decode_png_image({reinterpret_cast<const uint8_t*>(hidden->png.data()), hidden->png.size()});
  if (!decoded.ok()) return decoded.failure();
  const auto& frame = decoded.value();
  // The canvas starts all zero, so everything outside the frame is transparent black.
  RgbaImage canvas{canvas_size.width, canvas_size.height, std::vector<uint8_t>(size_t{canvas_size.width} * canvas_size.height * 4)};
  // Copies each frame row into the canvas at (x, y+row). For example, x 2, y 1 and canvas width 10
  // put frame row 0 at pixel 12, which is byte 48.
  for (uint32_t row = 0; row < frame.height; ++row)
    std::copy_n(frame.pixels.data() + size_t{row} * frame.width * 4, size_t{frame.width} * 4,
                canvas.pixels.data() + ((size_t{hidden->y} + row) * canvas.width + hidden->x) * 4);
  return canvas;
}

namespace {

Result<RgbaImage> decode_png_image(Bytes data) {
  PngMessages messages;
  MemoryReader reader{data};
  RgbaImage image;
  std::vector<png_bytep> rows;
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &messages, on_png_error, on_png_warning, nullptr,
                                             cached_malloc, cached_free);
  if (!png) return failure_because("out of memory");
  png_infop info = png_create_info_struct(png);
  // When a later libpng call fails, control comes back here with a non-zero value. The structs are
  // destroyed, and the recorded message or a generic one is returned.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return failure_because(messages.error.empty() ? "invalid PNG" : messages.error);
  }
  png_set_read_fn(png, &reader, read_from_memory);
  png_read_info(png, info);

  const int color = png_get_color_type(png, info);
  // These transforms turn every colour type into 8-bit RGBA: 16-bit samples are scaled down,
  // palette and low-depth grey are expanded, tRNS becomes an alpha channel, grey is copied into
  // RGB, and an opaque 0xff alpha is added where there is none. They must all be set before
  // png_read_update_info.
  png_set_scale_16(png);
  png_set_packing(png);
  if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  // Lets the single png_read_image call below fill complete rows for interlaced files as well.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  image.width = png_get_image_width(png, info);
  image.height = png_get_image_height(png, info);
  // After the transforms each row must be width*4 bytes. Any other layout raises an error through
  // the longjmp instead of overrunning the buffer.
  if (png_get_rowbytes(png, info) != size_t{image.width} * 4) png_error(png, "unexpected row layout");
  image.pixels.resize(size_t{image.width} * image.height * 4);
  rows.resize(image.height);
  // Each row pointer points into the one contiguous pixel buffer, so libpng writes the image in
  // place.
  for (uint32_t y = 0; y < image.height; ++y) rows[y] = image.pixels.data() + size_t{y} * image.width * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

// libpng reports an error by a longjmp back to the setjmp here. This frame holds no C++ object
// and changes no local after the setjmp, so the jump cannot leave anything half-changed in it
// (the string being written and the row table live in the caller).
bool write_png_rows(png_structp png, png_infop info, const RgbaImage& image, png_const_bytep* rows, std::string* out) {
  // Returns false after a libpng error; encode_png_rgba then destroys the structs and reports the
  // message.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, write_to_string, flush_nothing);
  // Always writes 8-bit, non-interlaced RGBA with default compression and filtering.
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows));
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

Result<std::string> encode_png_rgba(const RgbaImage& image) {
  PngMessages messages;
  std::string out;
  out.reserve(size_t{image.width} * image.height * 2 + 1024);  // sprites rarely compress worse than half
  // Row pointers into the caller's pixels are built before libpng is created. pixels must hold
  // width*height*4 bytes.
  std::vector<png_const_bytep> rows(image.height);
  for (uint32_t y = 0; y < image.height; ++y) rows[y] = image.pixels.data() + size_t{y} * image.width * 4;
  png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &messages, on_png_error, on_png_warning, nullptr,
                                              cached_malloc, cached_free);
  if (!png) return failure_because("out of memory");
  png_infop info = png_create_info_struct(png);
  // A failure to create info and a write failure share one cleanup; the info pointer is passed
  // only when info exists.
  if (!info || !write_png_rows(png, info, image, rows.data(), &out)) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return failure_because(messages.error.empty() ? "PNG encoding failed" : messages.error);
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

Result<void> write_png_rgba(const std::filesystem::path& path, const RgbaImage& image) {
  // Encodes fully in memory first, so no file is touched when encoding fails.
  auto encoded = encode_png_rgba(image);
  if (!encoded.ok()) return encoded.failure();
  return write_file_bytes(path, encoded.value());
}

}  // namespace nimbrel
