/*
 * Decodes raw Deflate64 in plain C++: a bit reader feeds canonical Huffman decoding, and each
 * block is stored, uses the fixed codes, or carries its own code lengths. inflate64 reads block
 * headers and builds the tables; codes decodes the literal and length/distance symbols of one
 * block into out, and out itself is the history that back references copy from. Each append is
 * checked against cap before it happens, so out never passes cap. Every failure returns at once,
 * leaving out with the bytes decoded so far.
 */
#include "zip/inflate64.h"

#include <array>

namespace nimbrel {
namespace {

// Longest code length Deflate allows.
constexpr int kMaxBits = 15;

// Reads bits least significant first, buffering whole input bytes as needed.
class BitReader {
 public:
  explicit BitReader(std::span<const unsigned char> in) : in_(in) {}
  // Takes `n` (0 to 16) bits, least significant first; false past the end of the input.
  bool take(int n, uint32_t& value) {
    // Stops as soon as n bits are buffered, so after each take fewer than 8 bits stay buffered,
    // all from the last byte read.
    while (count_ < n) {
      if (pos_ >= in_.size()) return false;
      bits_ |= uint64_t{in_[pos_++]} << count_;
      count_ += 8;
    }
    value = static_cast<uint32_t>(bits_ & ((uint64_t{1} << n) - 1));
    bits_ >>= n;
    count_ -= n;
    return true;
  }
  // Since fewer than 8 bits are ever buffered, this drops only the rest of the current byte, and
  // pos_ is then the next whole byte.
  void align() {
    bits_ = 0;
    count_ = 0;
  }
  // Reads at pos_ and ignores buffered bits, so it is only meaningful right after align.
  bool take_bytes(size_t n, std::span<const unsigned char>& bytes) {
    // pos_ never passes in_.size(), so the subtraction cannot wrap.
    if (in_.size() - pos_ < n) return false;
    bytes = in_.subspan(pos_, n);
    pos_ += n;
    return true;
  }

 private:
  std::span<const unsigned char> in_;
  size_t pos_ = 0;
  uint64_t bits_ = 0;
  int count_ = 0;
};

// A canonical Huffman code: how many codes of each length, and the symbols in code order.
struct Huffman {
  // Number of codes of each length; count[0] counts unused symbols.
  std::array<uint16_t, kMaxBits + 1> count{};
  // Room for 320 symbols, more than the 288 of the largest table built here.
  std::array<uint16_t, 320> symbol{};
};

// False for an over-subscribed set of lengths; an incomplete code is allowed (its unused
// codes fail when met).
bool build(Huffman& h, const uint8_t* lengths, int n) {
  h.count.fill(0);
  for (int i = 0; i < n; ++i) ++h.count[lengths[i]];
  // A code with no symbols at all is accepted; any attempt to decode with it then fails.
  if (h.count[0] == n) return true;
  int left = 1;
  for (int len = 1; len <= kMaxBits; ++len) {
    // left counts the codes still free at this length; lengths {1, 1, 1} give 2 - 3 = -1 at length
    // 1, which is over-subscribed.
    left = (left << 1) - h.count[len];
    if (left < 0) return false;
  }
  std::array<uint16_t, kMaxBits + 1> offsets{};
  // offsets[len] is where symbols of that length start in symbol.
  for (int len = 1; len < kMaxBits; ++len) offsets[len + 1] = offsets[len] + h.count[len];
  for (int i = 0; i < n; ++i)
    if (lengths[i]) h.symbol[offsets[lengths[i]]++] = static_cast<uint16_t>(i);
  return true;
}

// Builds the code one bit at a time, first bit most significant. For lengths A=1, B=2, C=2, bit 0
// returns A; bits 1, 0 miss at length 1 (1 - 1 is not below 0), then give code 2, first 2, so
// symbol[1] = B.
int decode(BitReader& bits, const Huffman& h) {
  int code = 0, first = 0, index = 0;
  for (int len = 1; len <= kMaxBits; ++len) {
    uint32_t bit;
    if (!bits.take(1, bit)) return -1;
    code |= static_cast<int>(bit);
    const int count = h.count[len];
    if (code - count < first) return h.symbol[index + (code - first)];
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  // -1 both at the end of the input and for a bit pattern no code uses.
  return -1;
}

// Deflate64 differs from Deflate only here: length symbol 285 takes 16 extra bits over a base of
// 3, and distance symbols 30 and 31 reach back up to 64 KiB.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
// Indexed by length symbol minus 257; symbol 285 gives 3 plus 16 extra bits, so lengths 3 to
// 65538.
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
constexpr uint32_t kDistBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                    49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                    2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
// Symbol 31 gives 49153 plus 14 extra bits, so distances up to 65536.
constexpr uint8_t kDistExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6,
                                    7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};

// Decodes one Huffman block up to its end-of-block symbol 256, appending literals and copies to
// out.
Result<void> codes(BitReader& bits, const Huffman& lit, const Huffman& dist,
                                 std::vector<unsigned char>& out, uint64_t cap) {
  for (;;) {
    const int symbol = decode(bits, lit);
    if (symbol < 0) return failure_because("corrupt deflate64 stream");
    if (symbol < 256) {
      if (out.size() >= cap) return failure_because("entry larger than allowed");
      out.push_back(static_cast<unsigned char>(symbol));
      continue;
    }
    if (symbol == 256) return {};
    // 286 and 287 exist in the fixed table but are not valid symbols.
    if (symbol > 285) return failure_because("corrupt deflate64 stream");
    uint32_t extra;
    if (!bits.take(kLengthExtra[symbol - 257], extra)) return failure_because("truncated deflate64 stream");
    const uint64_t length = kLengthBase[symbol - 257] + extra;
    const int dsym = decode(bits, dist);
    if (dsym < 0 || dsym > 31) return failure_because("corrupt deflate64 stream");
    if (!bits.take(kDistExtra[dsym], extra)) return failure_because("truncated deflate64 stream");
    const uint64_t distance = kDistBase[dsym] + extra;
    // A reference may not reach before the first byte of output.
    if (distance > out.size()) return failure_because("deflate64 distance too far back");
    if (out.size() + length > cap) return failure_because("entry larger than allowed");
    const size_t from = out.size() - distance;
    // Copies byte by byte because source and target may overlap: distance 1 with length 5 repeats
    // the last byte five times. Indexing, not an iterator, because push_back may reallocate.
    for (uint64_t i = 0; i < length; ++i) out.push_back(out[from + i]);
  }
}

}  // namespace

Result<void> inflate64(std::span<const unsigned char> in, std::vector<unsigned char>& out, uint64_t cap) {
  BitReader bits(in);
  // Fixed tables are built on each call, whether or not a fixed block appears.
  Huffman fixed_lit, fixed_dist;
  {
    uint8_t lengths[288];
    for (int i = 0; i < 144; ++i) lengths[i] = 8;
    for (int i = 144; i < 256; ++i) lengths[i] = 9;
    for (int i = 256; i < 280; ++i) lengths[i] = 7;
    for (int i = 280; i < 288; ++i) lengths[i] = 8;
    build(fixed_lit, lengths, 288);
    for (int i = 0; i < 32; ++i) lengths[i] = 5;
    build(fixed_dist, lengths, 32);
  }
  // last is the final-block bit; the loop ends after the block that sets it.
  for (uint32_t last = 0; !last;) {
    uint32_t type;
    if (!bits.take(1, last) || !bits.take(2, type)) return failure_because("truncated deflate64 stream");
    if (type == 0) {
      bits.align();
      std::span<const unsigned char> header, stored;
      if (!bits.take_bytes(4, header)) return failure_because("truncated deflate64 stream");
      // Stored length and its one's complement, both little-endian 16 bits.
      const uint32_t len = header[0] | (header[1] << 8), nlen = header[2] | (header[3] << 8);
      if (len != (~nlen & 0xFFFF)) return failure_because("corrupt deflate64 stored block");
      if (!bits.take_bytes(len, stored)) return failure_because("truncated deflate64 stream");
      if (out.size() + len > cap) return failure_because("entry larger than allowed");
      out.insert(out.end(), stored.begin(), stored.end());
    } else if (type == 1) {
      if (auto done = codes(bits, fixed_lit, fixed_dist, out, cap); !done.ok()) return done;
    } else if (type == 2) {
      uint32_t hlit, hdist, hclen;
      if (!bits.take(5, hlit) || !bits.take(5, hdist) || !bits.take(4, hclen)) return failure_because("truncated deflate64 stream");
      const int nlit = static_cast<int>(hlit) + 257, ndist = static_cast<int>(hdist) + 1;
      static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
      // Holds the 19 code-length lengths first, then is overwritten by the literal and distance
      // lengths after lencode is built; entries start at zero so unread code-length lengths are
      // unused.
      uint8_t lengths[320] = {};
      for (uint32_t i = 0; i < hclen + 4; ++i) {
        uint32_t v;
        if (!bits.take(3, v)) return failure_because("truncated deflate64 stream");
        lengths[kOrder[i]] = static_cast<uint8_t>(v);
      }
      Huffman lencode;
      if (!build(lencode, lengths, 19)) return failure_because("corrupt deflate64 code lengths");
      int index = 0;
      // Literal and distance lengths are read as one run-length coded sequence.
      while (index < nlit + ndist) {
        const int symbol = decode(bits, lencode);
        if (symbol < 0) return failure_because("corrupt deflate64 code lengths");
        if (symbol < 16) {
          lengths[index++] = static_cast<uint8_t>(symbol);
          continue;
        }
        // Symbols 17 and 18 repeat zero; 16 repeats the previous length.
        uint8_t repeat_of = 0;
        uint32_t times;
        if (symbol == 16) {
          if (index == 0) return failure_because("corrupt deflate64 code lengths");
          repeat_of = lengths[index - 1];
          if (!bits.take(2, times)) return failure_because("truncated deflate64 stream");
          times += 3;
        } else if (symbol == 17) {
          if (!bits.take(3, times)) return failure_because("truncated deflate64 stream");
          times += 3;
        } else {
          if (!bits.take(7, times)) return failure_because("truncated deflate64 stream");
          times += 11;
        }
        // A repeat may cross from literal into distance lengths but not past their total.
        if (index + static_cast<int>(times) > nlit + ndist) return failure_because("corrupt deflate64 code lengths");
        while (times--) lengths[index++] = repeat_of;
      }
      Huffman lit, dist;
      // The end-of-block symbol 256 must have a code, or no block could ever finish.
      if (lengths[256] == 0 || !build(lit, lengths, nlit) || !build(dist, lengths + nlit, ndist))
        return failure_because("corrupt deflate64 code lengths");
      if (auto done = codes(bits, lit, dist, out, cap); !done.ok()) return done;
    } else {
      return failure_because("corrupt deflate64 block type");
    }
  }
  return {};
}

}  // namespace nimbrel
