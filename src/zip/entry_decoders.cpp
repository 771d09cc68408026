/*
 * Decompresses ZIP entry data for each accepted method into a growing vector, and also compresses
 * and inflates raw Deflate pieces. decode_entry lowers the output cap to the declared size, and
 * decode_capped picks a decoder by method number. Each streaming decoder asks grow for room one
 * chunk at a time, so memory follows the decoded output rather than header values. A decoder may
 * leave one byte past the cap, which decode_entry and inflate_raw then report as a size failure.
 * with_lzma serves both the ZIP LZMA and the xz paths once the caller has set up the lzma_stream.
 */
#include "zip/entry_decoders.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <memory>

#include "zip/inflate64.h"

namespace nimbrel {
namespace {

// Largest amount of fresh output space offered to a decoder per call.
constexpr size_t kChunk = 32 * 1024;
// A dictionary larger than this is refused instead of allocated.
constexpr uint64_t kDecoderMemoryLimit = 256ull << 20;
constexpr const char* kTooLarge = "entry larger than allowed";

// Compression method numbers as ZIP headers carry them; is_readable_method and decode_capped both
// switch over exactly this set.
enum Method : uint16_t { kStored = 0, kDeflate = 8, kDeflate64 = 9, kBzip2 = 12, kLzma = 14, kZstd = 93, kXz = 95 };

// Makes room for the next chunk of output, or false past the cap. One byte beyond the cap is
// offered so that a stream which ends exactly at the cap can say so; the caller refuses any
// output that lands in it.
bool grow(std::vector<unsigned char>& out, size_t& used, uint64_t cap) {
  // used can pass cap only through the offered extra byte, so a stream that keeps producing output
  // is stopped here on the next round.
  if (used > cap) return false;
  // Example: cap 100 and used 90 give room min(32768, 11) = 11 and a 101-byte vector; if the
  // decoder fills byte 101, used becomes 101 and the next call returns false.
  const size_t room = static_cast<size_t>(std::min<uint64_t>(kChunk, cap - used + 1));
  out.resize(used + room);
  return true;
}

Result<void> with_zlib(std::span<const unsigned char> in, uint64_t cap, std::vector<unsigned char>& out) {
  z_stream z{};
  // A window of -15 selects raw Deflate with a 32 KiB window and no zlib or gzip header.
  if (inflateInit2(&z, -15) != Z_OK) return failure_because("could not start the deflate decoder");
  // Ends the inflater on every return path, including each failure below.
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, inflateEnd);
  z.next_in = const_cast<unsigned char*>(in.data());
  size_t used = out.size();
  size_t in_left = in.size();
  for (;;) {
    // avail_in is a 32-bit count, so input is handed over in slices of at most 1 GiB; next_in has
    // already advanced past the previous slice.
    if (z.avail_in == 0 && in_left > 0) {
      const uInt n = static_cast<uInt>(std::min<size_t>(in_left, 1u << 30));
      z.avail_in = n;
      in_left -= n;
    }
    if (!grow(out, used, cap)) return failure_because(kTooLarge);
    z.next_out = out.data() + used;
    z.avail_out = static_cast<uInt>(out.size() - used);
    const int rc = inflate(&z, Z_NO_FLUSH);
    // Trims the vector back to what was written, so out.size() is the decoded length between calls
    // and grow resizes from there.
    used = out.size() - z.avail_out;
    out.resize(used);
    if (rc == Z_STREAM_END) return {};
    // Z_BUF_ERROR only means no progress was possible; with all input already given, the stream
    // stops before its end, otherwise the next round supplies input or room.
    if (rc == Z_BUF_ERROR && z.avail_in == 0 && in_left == 0) return failure_because("truncated deflate stream");
    if (rc != Z_OK && rc != Z_BUF_ERROR) return failure_because("corrupt deflate stream");
  }
}

Result<void> with_bzip2(std::span<const unsigned char> in, uint64_t cap, std::vector<unsigned char>& out) {
  bz_stream bz{};
  // No diagnostic output and the normal, not the small-memory, decompression mode.
  if (BZ2_bzDecompressInit(&bz, 0, 0) != BZ_OK) return failure_because("could not start the bzip2 decoder");
  std::unique_ptr<bz_stream, int (*)(bz_stream*)> guard(&bz, BZ2_bzDecompressEnd);
  bz.next_in = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
  size_t used = out.size();
  size_t in_left = in.size();
  for (;;) {
    if (bz.avail_in == 0 && in_left > 0) {
      const unsigned n = static_cast<unsigned>(std::min<size_t>(in_left, 1u << 30));
      bz.avail_in = n;
      in_left -= n;
    }
    if (!grow(out, used, cap)) return failure_because(kTooLarge);
    bz.next_out = reinterpret_cast<char*>(out.data() + used);
    bz.avail_out = static_cast<unsigned>(out.size() - used);
    const int rc = BZ2_bzDecompress(&bz);
    used = out.size() - bz.avail_out;
    out.resize(used);
    if (rc == BZ_STREAM_END) return {};
    if (rc != BZ_OK) return failure_because("corrupt bzip2 stream");
    // BZ_OK with every input byte consumed and output room left means the decoder is waiting for
    // input that does not exist.
    if (bz.avail_in == 0 && in_left == 0 && bz.avail_out > 0) return failure_because("truncated bzip2 stream");
  }
}

// Takes ownership of an initialized stream and ends it on return. With end_without_marker the
// stream counts as complete once exactly `declared` bytes have come out, because such a stream has
// no end marker to make liblzma report LZMA_STREAM_END.
Result<void> with_lzma(lzma_stream& s, std::span<const unsigned char> in, uint64_t cap,
                                     std::vector<unsigned char>& out, bool end_without_marker, uint64_t declared) {
  std::unique_ptr<lzma_stream, void (*)(lzma_stream*)> guard(&s, lzma_end);
  s.next_in = in.data();
  s.avail_in = in.size();
  size_t used = out.size();
  // start lets the declared-size test count only the bytes this call produced.
  const size_t start = used;
  for (;;) {
    if (!grow(out, used, cap)) return failure_because(kTooLarge);
    s.next_out = out.data() + used;
    s.avail_out = out.size() - used;
    // LZMA_FINISH, since the whole input is available from the start.
    const lzma_ret rc = lzma_code(&s, LZMA_FINISH);
    used = out.size() - s.avail_out;
    out.resize(used);
    if (rc == LZMA_STREAM_END) return {};
    if (end_without_marker && used - start == declared) return {};
    if (rc == LZMA_MEMLIMIT_ERROR) return failure_because("lzma dictionary too large");
    if (rc != LZMA_OK) return failure_because("corrupt lzma stream");
    // No input left while output room is still unused means the stream stopped before its end.
    if (s.avail_in == 0 && s.avail_out > 0) return failure_because("truncated lzma stream");
  }
}

// A ZIP LZMA entry is a 4-byte header (version, properties size), the 5 property bytes and the
// raw stream; liblzma reads it as the .lzma format once the 8-byte size is put behind the
// properties (all ones when the stream ends with a marker instead).
Result<void> with_zip_lzma(std::span<const unsigned char> in, bool eos_flag, uint64_t declared,
                                         uint64_t cap, std::vector<unsigned char>& out) {
  // Bytes 2 and 3 hold the properties size, which must be 5; the version in bytes 0 and 1 is not
  // checked.
  if (in.size() < 9 || (in[2] | (in[3] << 8)) != 5) return failure_because("bad lzma entry header");
  std::vector<unsigned char> alone(in.begin() + 4, in.begin() + 9);
  // The size goes in little-endian order; for example, declared 1000 gives E8 03 00 00 00 00 00
  // 00.
  for (int i = 0; i < 8; ++i) alone.push_back(eos_flag ? 0xFF : static_cast<unsigned char>(declared >> (8 * i)));
  alone.insert(alone.end(), in.begin() + 9, in.end());
  lzma_stream s = LZMA_STREAM_INIT;
  // A stream whose dictionary needs more than the limit fails with LZMA_MEMLIMIT_ERROR instead of
  // being allocated.
  if (lzma_alone_decoder(&s, kDecoderMemoryLimit) != LZMA_OK) return failure_because("could not start the lzma decoder");
  // !eos_flag lets with_lzma finish at the declared size for a stream that carries no end marker.
  return with_lzma(s, alone, cap, out, !eos_flag, declared);
}

Result<void> with_xz(std::span<const unsigned char> in, uint64_t cap, std::vector<unsigned char>& out) {
  lzma_stream s = LZMA_STREAM_INIT;
  if (lzma_stream_decoder(&s, kDecoderMemoryLimit, 0) != LZMA_OK) return failure_because("could not start the xz decoder");
  return with_lzma(s, in, cap, out, false, 0);
}

Result<void> with_zstd(std::span<const unsigned char> in, uint64_t cap, std::vector<unsigned char>& out) {
  std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx*)> ctx(ZSTD_createDCtx(), ZSTD_freeDCtx);
  if (!ctx) return failure_because("could not start the zstandard decoder");
  // Limits the window to 2^27 bytes (128 MiB); a frame that asks for more fails instead of
  // allocating it.
  ZSTD_DCtx_setParameter(ctx.get(), ZSTD_d_windowLogMax, 27);
  ZSTD_inBuffer input{in.data(), in.size(), 0};
  size_t used = out.size();
  for (;;) {
    if (!grow(out, used, cap)) return failure_because(kTooLarge);
    ZSTD_outBuffer output{out.data() + used, out.size() - used, 0};
    const size_t rc = ZSTD_decompressStream(ctx.get(), &output, &input);
    // output.pos counts only this call's bytes, because each round builds a fresh ZSTD_outBuffer
    // starting at position 0.
    used += output.pos;
    out.resize(used);
    if (ZSTD_isError(rc)) return failure_because(std::string("corrupt zstandard stream: ") + ZSTD_getErrorName(rc));
    // A return of 0 means a frame was fully decoded and flushed, and decoding stops there.
    if (rc == 0) return {};
    // All input consumed with output room to spare means the frame was cut off.
    if (input.pos == input.size && output.pos < output.size) return failure_because("truncated zstandard stream");
  }
}

}  // namespace

static Result<void> decode_capped(uint16_t method, bool lzma_eos_flag, std::span<const unsigned char> in, uint64_t declared_size, uint64_t cap, std::vector<unsigned char>& out);

// Kept in step with decode_capped: every method accepted here has a decoder there.
bool is_readable_method(uint16_t method) {
  switch (method) {
    case kStored:
    case kDeflate:
    case kDeflate64:
    case kBzip2:
    case kLzma:
    case kZstd:
    case kXz: return true;
    default: return false;
  }
}

Result<void> decode_entry(uint16_t method, bool lzma_eos_flag, std::span<const unsigned char> in, uint64_t declared_size, uint64_t cap, std::vector<unsigned char>& out) {
  // Decoders append to out, so it must start empty for out.size() to be the decoded length.
  out.clear();
  // The header's size bounds the output; it is not trusted for an allocation up front.
  cap = std::min(cap, declared_size);
  // A decoder may finish one byte past the cap (see grow), which the check below turns into a
  // failure; with declared size 10 and cap 1 MiB, the cap becomes 10 and an 11th byte fails the
  // entry.
  auto decoded = decode_capped(method, lzma_eos_flag, in, declared_size, cap, out);
  if (decoded.ok() && out.size() > cap) return failure_because(kTooLarge);
  return decoded;
}

static Result<void> decode_capped(uint16_t method, bool lzma_eos_flag, std::span<const unsigned char> in, uint64_t declared_size, uint64_t cap, std::vector<unsigned char>& out) {
  switch (method) {
    case kStored:
      // Stored data is copied whole, so its length is checked against the cap first.
      if (in.size() > cap) return failure_because(kTooLarge);
      out.assign(in.begin(), in.end());
      return {};
    case kDeflate: return with_zlib(in, cap, out);
    // inflate64 takes out and cap in the opposite order from the decoders above.
    case kDeflate64: return inflate64(in, out, cap);
    case kBzip2: return with_bzip2(in, cap, out);
    case kLzma: return with_zip_lzma(in, lzma_eos_flag, declared_size, cap, out);
    case kZstd: return with_zstd(in, cap, out);
    case kXz: return with_xz(in, cap, out);
    default: return failure_because("unsupported compression method " + std::to_string(method));
  }
}

// Each call starts its own compressor, so pieces are independent of one another; the dictionary
// from `before` is what lets matches reach back across the piece boundary.
Result<void> deflate_raw_piece(std::span<const unsigned char> before, std::span<const unsigned char> piece, bool last,
                               std::vector<unsigned char>& out) {
  z_stream z{};
  // Level 6, raw Deflate with a 32 KiB window (-15), memory level 8, default strategy.
  if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return failure_because("could not start the compressor");
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, deflateEnd);
  // Keeps the piece length well inside the 32-bit avail_in it is cast to below.
  if (piece.size() > UINT32_MAX / 2) return failure_because("document too large to compress");
  // Only the last 32 KiB can be referred back to.
  before = before.last(std::min<size_t>(before.size(), 32 << 10));
  if (!before.empty() && deflateSetDictionary(&z, before.data(), static_cast<uInt>(before.size())) != Z_OK)
    return failure_because("could not start the compressor");
  // A sync flush ends with an empty stored block of 5 bytes, beyond deflateBound's figure.
  out.resize(deflateBound(&z, piece.size()) + 16);
  z.next_in = const_cast<unsigned char*>(piece.data());
  z.avail_in = static_cast<uInt>(piece.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // One deflate call with room for the whole bound compresses the piece in a single step;
  // Z_SYNC_FLUSH leaves the output on a byte boundary without a final block.
  const int done = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  // For a middle piece, input left over or a completely full output buffer would mean the output
  // was cut short.
  if (last ? done != Z_STREAM_END : (done != Z_OK || z.avail_in != 0 || z.avail_out == 0))
    return failure_because("compression failed");
  // total_out counts only this fresh stream, so out holds just this piece.
  out.resize(z.total_out);
  return {};
}

// decode_entry's Deflate path without a declared size: cap alone bounds the output, and the extra
// byte grow allows is refused below.
Result<void> inflate_raw(std::span<const unsigned char> in, uint64_t cap, std::vector<unsigned char>& out) {
  out.clear();
  auto inflated = with_zlib(in, cap, out);
  if (inflated.ok() && out.size() > cap) return failure_because(kTooLarge);
  return inflated;
}

}  // namespace nimbrel
