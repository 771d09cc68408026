// The PNM family. stb_image reads the binary grey and colour maps (P5, P6) of 8-bit samples; the
// bitmaps (P1, P4), the plain-text maps (P2, P3), 16-bit samples and PAM (P7) have no Debian
// decoder and are read here.
#include <cctype>
#include <cstring>
#include <string>

#include "image/image_formats.h"

namespace nimbrel {

namespace {

// A cursor over the PNM bytes, shared by header parsing and raster reading. pos_ only moves
// forward and each read checks it against the end, so reading at the end gives an empty token or
// -1.
class PnmReader {
 public:
  explicit PnmReader(Bytes data) : data_(data) {}

  // The next whitespace-separated token of a header, comments skipped.
  std::string token() {
    skip_separators();
    // Tokens are cut at 32 bytes. The rest of an overlong field is then read as the next token.
    std::string out;
    while (pos_ < data_.size() && !std::isspace(data_[pos_]) && out.size() < 32) out += char(data_[pos_++]);
    return out;
  }

  // One pixel of a plain bitmap: 0 or 1, separators optional; -1 for anything else.
  int bit() {
    skip_separators();
    if (pos_ >= data_.size()) return -1;
    const uint8_t c = data_[pos_++];
    // In P1 the digits may run together, so each byte is one pixel: "0110" gives four bits.
    return c == '0' ? 0 : c == '1' ? 1 : -1;
  }

  // A decimal field; false for anything else.
  bool number(uint32_t& out) {
    const std::string t = token();
    // Allowing at most 9 digits keeps the value below 10^9, which fits in uint32_t. Signs and any
    // other characters are refused.
    if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) return false;
    out = static_cast<uint32_t>(std::stoul(t));
    return true;
  }

  // The single whitespace byte that ends a binary header.
  void skip_one_space() {
    if (pos_ < data_.size()) ++pos_;
  }
  void skip_line() {
    while (pos_ < data_.size() && data_[pos_] != '\n') ++pos_;
    if (pos_ < data_.size()) ++pos_;
  }
  Bytes rest() const { return data_.subspan(std::min(pos_, data_.size())); }

 private:
  // A '#' starts a comment that runs to the end of the line. Whitespace and comments may alternate
  // any number of times.
  void skip_separators() {
    for (;;) {
      while (pos_ < data_.size() && std::isspace(data_[pos_])) ++pos_;
      if (pos_ >= data_.size() || data_[pos_] != '#') return;
      while (pos_ < data_.size() && data_[pos_] != '\n') ++pos_;
    }
  }

  Bytes data_;
  size_t pos_ = 0;
};

struct PnmHeader {
  char kind = 0;  // '1' .. '7'
  // maxval and depth default to 1, the values for bitmaps, whose headers carry neither.
  uint32_t width = 0, height = 0, maxval = 1, depth = 1;
};

Result<PnmHeader> read_header(PnmReader& reader) {
  const std::string magic = reader.token();
  if (magic.size() != 2 || magic[0] != 'P' || magic[1] < '1' || magic[1] > '7') return failure_because("not a PNM file");
  PnmHeader h;
  h.kind = magic[1];
  // PAM headers are keyword fields ended by ENDHDR, in any order. TUPLTYPE's text is skipped, so
  // the channel layout comes only from DEPTH.
  if (h.kind == '7') {
    bool ended = false;
    // Zero marks DEPTH and MAXVAL as not given; the depth and maxval checks below reject a header
    // that leaves them out.
    h.depth = 0;
    h.maxval = 0;
    while (!ended) {
      const std::string field = reader.token();
      if (field.empty()) return failure_because("PAM header without ENDHDR");
      bool ok = true;
      if (field == "WIDTH") ok = reader.number(h.width);
      else if (field == "HEIGHT") ok = reader.number(h.height);
      else if (field == "DEPTH") ok = reader.number(h.depth);
      else if (field == "MAXVAL") ok = reader.number(h.maxval);
      else if (field == "TUPLTYPE") reader.skip_line();
      else if (field == "ENDHDR") { reader.skip_line(); ended = true; }
      else return failure_because("PAM header field " + field + " unknown");
      if (!ok) return failure_because("PAM header field " + field + " is not a number");
    }
    if (h.depth < 1 || h.depth > 4) return failure_because("PAM depth " + std::to_string(h.depth) + " not supported");
  } else {
    if (!reader.number(h.width) || !reader.number(h.height)) return failure_because("PNM header without a size");
    if (h.kind != '1' && h.kind != '4' && !reader.number(h.maxval)) return failure_because("PNM header without a maximum");
    // Binary kinds (P4 to P6) have exactly one whitespace byte before the raster. Raster bytes may
    // look like whitespace, so they must not be skipped as separators.
    if (h.kind >= '4') reader.skip_one_space();
    h.depth = (h.kind == '3' || h.kind == '6') ? 3 : 1;
  }
  if (h.width == 0 || h.height == 0) return failure_because("PNM without a size");
  if (h.maxval == 0 || h.maxval > 65535) return failure_because("PNM maximum out of range");
  return h;
}

// Rounds v*255/maxval to the nearest value: v 3 with maxval 7 gives (765+3)/7 = 109. Any v at or
// above maxval gives 255.
uint8_t scale(uint32_t v, uint32_t maxval) {
  if (v >= maxval) return 255;
  return static_cast<uint8_t>((v * 255 + maxval / 2) / maxval);
}

// Grey, grey+alpha, RGB or RGBA samples to one RGBA pixel.
void put_pixel(uint8_t* p, const uint32_t* s, uint32_t depth, uint32_t maxval) {
  // Depths 1 and 2 copy grey into all three colours. Depths 2 and 4 take alpha from the last
  // sample; the others are opaque.
  const bool colour = depth >= 3;
  p[0] = scale(s[0], maxval);
  p[1] = colour ? scale(s[1], maxval) : p[0];
  p[2] = colour ? scale(s[2], maxval) : p[0];
  p[3] = (depth == 2 || depth == 4) ? scale(s[depth - 1], maxval) : 255;
}

Result<RgbaImage> decode_own(PnmReader& reader, const PnmHeader& h) {
  RgbaImage image{h.width, h.height, std::vector<uint8_t>(size_t{h.width} * h.height * 4)};
  const size_t pixel_count = size_t{h.width} * h.height;
  uint32_t samples[4] = {};
  if (h.kind == '1' || h.kind == '2' || h.kind == '3') {
    for (size_t i = 0; i < pixel_count; ++i) {
      for (uint32_t c = 0; c < h.depth; ++c) {
        if (h.kind == '1') {
          const int bit = reader.bit();
          if (bit < 0) return failure_because("PBM data ends early");
          samples[c] = bit == 1 ? 0 : 1;  // 1 is black
        } else if (!reader.number(samples[c]) || samples[c] > h.maxval) {
          return failure_because("PNM data ends early or is out of range");
        }
      }
      // Bitmaps pass maxval 1, so a sample of 1 becomes 255 (white) and 0 stays black.
      put_pixel(&image.pixels[i * 4], samples, h.depth, h.kind == '1' ? 1 : h.maxval);
    }
    return image;
  }
  const Bytes raster = reader.rest();
  if (h.kind == '4') {
    // P4 rows are padded to whole bytes, most significant bit first. Width 10 takes 2 bytes per
    // row, and the last 6 bits of each row are unused.
    const size_t row_bytes = (size_t{h.width} + 7) / 8;
    if (raster.size() < row_bytes * h.height) return failure_because("PBM data ends early");
    for (uint32_t y = 0; y < h.height; ++y)
      for (uint32_t x = 0; x < h.width; ++x) {
        samples[0] = (raster[y * row_bytes + x / 8] >> (7 - x % 8)) & 1 ? 0 : 1;
        put_pixel(&image.pixels[(size_t{y} * h.width + x) * 4], samples, 1, 1);
      }
    return image;
  }
  // P5, P6, P7: big-endian samples of one or two bytes.
  const size_t sample_bytes = h.maxval > 255 ? 2 : 1;
  // The whole raster must be present before any pixel is written. For example, 4x4 RGB with maxval
  // 1000 needs 16*3*2 = 96 bytes.
  if (raster.size() < pixel_count * h.depth * sample_bytes) return failure_because("PAM data ends early");
  const uint8_t* p = raster.data();
  for (size_t i = 0; i < pixel_count; ++i) {
    for (uint32_t c = 0; c < h.depth; ++c, p += sample_bytes) {
      samples[c] = sample_bytes == 2 ? (uint32_t{p[0]} << 8 | p[1]) : p[0];
      // Binary samples above maxval are clamped, whereas the plain forms reject them.
      if (samples[c] > h.maxval) samples[c] = h.maxval;
    }
    put_pixel(&image.pixels[i * 4], samples, h.depth, h.maxval);
  }
  return image;
}

}  // namespace

// Only the header is parsed, so the size is found without reading any pixels.
Result<ImageSize> pnm_size(Bytes data) {
  PnmReader reader(data);
  const auto header = read_header(reader);
  if (!header.ok()) return header.failure();
  const auto& h = header.value();
  return ImageSize{h.width, h.height};
}

Result<RgbaImage> decode_pnm(Bytes data) {
  PnmReader reader(data);
  const auto header = read_header(reader);
  if (!header.ok()) return header.failure();
  const auto& h = header.value();
  // Only 8-bit P5 and P6 go to stb_image. Every other kind and depth is read by decode_own from
  // where the header ended.
  if ((h.kind == '5' || h.kind == '6') && h.maxval == 255) return decode_with_stb(data);
  return decode_own(reader, h);
}

}  // namespace nimbrel
