// DirectDraw Surface, top mip level only: uncompressed masked pixels and the block formats
// BC1 to BC3 (DXT1, DXT3, DXT5). No Debian library decodes it.
#include <cstring>

#include "image/image_formats.h"

namespace nimbrel {

namespace {

// The four magic bytes plus the 124-byte header whose size field read_header checks.
constexpr size_t kHeaderEnd = 128;  // magic and DDS_HEADER
// A DX10 extension adds 20 bytes, so pixel data then starts at 148.
constexpr size_t kDx10HeaderEnd = 148;
// These are bits of the pixel-format flags word read from offset 80.
constexpr uint32_t kAlphaPixels = 0x1, kAlpha = 0x2, kFourCC = 0x4, kRgb = 0x40, kLuminance = 0x20000;

enum class Layout { bc1, bc2, bc3, masked };

struct DdsHeader {
  uint32_t width = 0, height = 0;
  Layout layout = Layout::masked;
  uint32_t bits = 0;
  uint32_t masks[4] = {};  // R, G, B, A; a luminance file uses R for all three
  bool luminance = false;
  // Where the top level's pixels begin; it moves to kDx10HeaderEnd when a DX10 extension follows.
  size_t data_offset = kHeaderEnd;
};

uint32_t fourcc(const char* s) { return read_le32(reinterpret_cast<const uint8_t*>(s)); }

Result<DdsHeader> read_header(Bytes data) {
  if (data.size() < kHeaderEnd || std::memcmp(data.data(), "DDS ", 4) != 0 || read_le32(&data[4]) != 124)
    return failure_because("not a DDS file");
  DdsHeader h;
  // Height comes before width in the file, at offsets 12 and 16.
  h.height = read_le32(&data[12]);
  h.width = read_le32(&data[16]);
  if (h.width == 0 || h.height == 0) return failure_because("DDS without a size");
  const uint32_t flags = read_le32(&data[80]);
  const uint32_t code = read_le32(&data[84]);
  // A four-character code either picks a block layout directly or, through a DX10 extension, by a
  // DXGI number. Legacy codes and the numbers mapped to the same layout are treated alike.
  if (flags & kFourCC) {
    uint32_t dxgi = 0;
    if (code == fourcc("DX10")) {
      if (data.size() < kDx10HeaderEnd) return failure_because("DDS header ends early");
      dxgi = read_le32(&data[128]);
      h.data_offset = kDx10HeaderEnd;
    }
    if (code == fourcc("DXT1") || dxgi == 71 || dxgi == 72) h.layout = Layout::bc1;
    else if (code == fourcc("DXT2") || code == fourcc("DXT3") || dxgi == 74 || dxgi == 75) h.layout = Layout::bc2;
    else if (code == fourcc("DXT4") || code == fourcc("DXT5") || dxgi == 77 || dxgi == 78) h.layout = Layout::bc3;
    else if (dxgi == 28 || dxgi == 29) {
      h.bits = 32;
      h.masks[0] = 0xff, h.masks[1] = 0xff00, h.masks[2] = 0xff0000, h.masks[3] = 0xff000000;
    } else if (dxgi == 87 || dxgi == 91) {
      h.bits = 32;
      h.masks[0] = 0xff0000, h.masks[1] = 0xff00, h.masks[2] = 0xff, h.masks[3] = 0xff000000;
    } else {
      return failure_because("DDS pixel format not supported");
    }
    // Block and DX10 formats return here, without reading the mask fields used for uncompressed
    // data.
    return h;
  }
  if (!(flags & (kRgb | kLuminance | kAlpha))) return failure_because("DDS pixel format not supported");
  h.bits = read_le32(&data[88]);
  // The bit count must be 1 to 4 whole bytes, because decode_masked reads bits / 8 bytes per
  // pixel.
  if (h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32) return failure_because("DDS bit count not supported");
  for (int i = 0; i < 3; ++i) h.masks[i] = read_le32(&data[92 + 4 * i]);
  // Without an alpha flag, the alpha mask stays 0 and decode_masked makes every pixel opaque.
  if (flags & (kAlphaPixels | kAlpha)) h.masks[3] = read_le32(&data[104]);
  h.luminance = (flags & kLuminance) != 0;
  return h;
}

// The channel under `mask`, widened to 8 bits.
uint8_t channel(uint32_t pixel, uint32_t mask) {
  // A zero mask returns before __builtin_ctz, whose result is undefined for 0.
  if (mask == 0) return 0;
  const int shift = __builtin_ctz(mask);
  const uint32_t max = mask >> shift;
  // The masked bits are shifted down and scaled from their maximum to 255. For example, mask
  // 0xf800 holding 16 gives 16*255/31 = 131. The 64-bit product avoids overflow for a full 32-bit
  // mask.
  return static_cast<uint8_t>(uint64_t{(pixel & mask) >> shift} * 255 / max);
}

Result<RgbaImage> decode_masked(Bytes pixels, const DdsHeader& h) {
  const size_t step = h.bits / 8;
  // The sizes are multiplied in size_t, so large dimensions cannot wrap. Pixels are read tightly
  // packed, with no row padding.
  if (pixels.size() < size_t{h.width} * h.height * step) return failure_because("DDS data ends early");
  RgbaImage image{h.width, h.height, std::vector<uint8_t>(size_t{h.width} * h.height * 4)};
  for (size_t i = 0; i < size_t{h.width} * h.height; ++i) {
    uint32_t v = 0;
    // Assembles 1 to 4 bytes little-endian into one value.
    for (size_t b = 0; b < step; ++b) v |= uint32_t{pixels[i * step + b]} << (8 * b);
    uint8_t* p = &image.pixels[i * 4];
    p[0] = channel(v, h.masks[0]);
    // A luminance file copies the red-mask value into green and blue.
    p[1] = h.luminance ? p[0] : channel(v, h.masks[1]);
    p[2] = h.luminance ? p[0] : channel(v, h.masks[2]);
    p[3] = h.masks[3] ? channel(v, h.masks[3]) : 255;
  }
  return image;
}

void rgb565(uint16_t c, uint8_t out[4]) {
  // Expands 5-6-5 colour to 8 bits per channel. For example, red field 31 gives 255, and green
  // field 32 gives 32*255/63 = 129.
  out[0] = static_cast<uint8_t>(((c >> 11) & 31) * 255 / 31);
  out[1] = static_cast<uint8_t>(((c >> 5) & 63) * 255 / 63);
  out[2] = static_cast<uint8_t>((c & 31) * 255 / 31);
  out[3] = 255;
}

// One BC1 colour block into a 4 × 4 RGBA tile; `four_colour` forces the opaque mode of BC2/BC3.
void colour_block(const uint8_t* block, bool four_colour, uint8_t tile[16][4]) {
  const uint16_t c0 = read_le16(block), c1 = read_le16(block + 2);
  uint8_t palette[4][4];
  rgb565(c0, palette[0]);
  rgb565(c1, palette[1]);
  for (int ch = 0; ch < 3; ++ch) {
    // Raw c0 > c1 selects four opaque colours; otherwise the third colour is the midpoint and the
    // fourth is transparent black. Forcing four_colour keeps the colour half of BC2 and BC3
    // opaque, because their alpha is written afterwards.
    if (four_colour || c0 > c1) {
      // Thirds rounded to nearest: endpoints 255 and 0 give 170 and 85.
      palette[2][ch] = static_cast<uint8_t>((2 * palette[0][ch] + palette[1][ch] + 1) / 3);
      palette[3][ch] = static_cast<uint8_t>((palette[0][ch] + 2 * palette[1][ch] + 1) / 3);
    } else {
      palette[2][ch] = static_cast<uint8_t>((palette[0][ch] + palette[1][ch]) / 2);
      palette[3][ch] = 0;
    }
  }
  palette[2][3] = 255;
  palette[3][3] = (four_colour || c0 > c1) ? 255 : 0;
  const uint32_t indices = read_le32(block + 4);
  // Two index bits per pixel, with pixel 0 in the lowest bits, in rows of four.
  for (int i = 0; i < 16; ++i) std::memcpy(tile[i], palette[(indices >> (2 * i)) & 3], 4);
}

void bc3_alpha(const uint8_t* block, uint8_t tile[16][4]) {
  // After the two endpoints come six more alphas. With a0 > a1 they form an eight-step ramp (255
  // and 0 give 218 next); otherwise there are six steps plus fixed 0 and 255.
  uint8_t a[8] = {block[0], block[1]};
  for (int i = 2; i < 8; ++i)
    a[i] = a[0] > a[1] ? static_cast<uint8_t>(((8 - i) * a[0] + (i - 1) * a[1]) / 7)
           : i < 6     ? static_cast<uint8_t>(((6 - i) * a[0] + (i - 1) * a[1]) / 5)
           : i == 6    ? 0
                       : 255;
  uint64_t bits = 0;
  // Sixteen 3-bit indices, packed little-endian in the six bytes after the endpoints.
  for (int i = 0; i < 6; ++i) bits |= uint64_t{block[2 + i]} << (8 * i);
  for (int i = 0; i < 16; ++i) tile[i][3] = a[(bits >> (3 * i)) & 7];
}

Result<RgbaImage> decode_blocks(Bytes pixels, const DdsHeader& h) {
  // A BC1 block holds 8 bytes. BC2 and BC3 put 8 bytes of alpha in front of the colour half, hence
  // block + 8 below.
  const size_t block_bytes = h.layout == Layout::bc1 ? 8 : 16;
  // Partial blocks round up, so a 10×6 image needs 3×2 blocks.
  const size_t blocks_x = (size_t{h.width} + 3) / 4, blocks_y = (size_t{h.height} + 3) / 4;
  if (pixels.size() < blocks_x * blocks_y * block_bytes) return failure_because("DDS data ends early");
  RgbaImage image{h.width, h.height, std::vector<uint8_t>(size_t{h.width} * h.height * 4)};
  uint8_t tile[16][4];
  for (size_t by = 0; by < blocks_y; ++by)
    for (size_t bx = 0; bx < blocks_x; ++bx) {
      const uint8_t* block = pixels.data() + (by * blocks_x + bx) * block_bytes;
      if (h.layout == Layout::bc1) {
        colour_block(block, false, tile);
      } else {
        colour_block(block + 8, true, tile);
        if (h.layout == Layout::bc3) {
          bc3_alpha(block, tile);
        } else {
          // BC2 stores explicit 4-bit alpha, two pixels per byte with the low nibble first;
          // multiplying by 17 maps 15 to 255.
          for (int i = 0; i < 16; ++i) tile[i][3] = static_cast<uint8_t>(((block[i / 2] >> (4 * (i % 2))) & 15) * 17);
        }
      }
      for (size_t i = 0; i < 16; ++i) {
        const size_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
        // Pixels of edge blocks that fall outside the image are dropped.
        if (x < h.width && y < h.height) std::memcpy(&image.pixels[(y * h.width + x) * 4], tile[i], 4);
      }
    }
  return image;
}

}  // namespace

// Reads the header only, not the pixel data.
Result<ImageSize> dds_size(Bytes data) {
  const auto header = read_header(data);
  if (!header.ok()) return header.failure();
  const auto& h = header.value();
  return ImageSize{h.width, h.height};
}

Result<RgbaImage> decode_dds(Bytes data) {
  const auto header = read_header(data);
  if (!header.ok()) return header.failure();
  const auto& h = header.value();
  // read_header has already checked that the data reaches data_offset, so the subspan stays in
  // range.
  const Bytes pixels = data.subspan(h.data_offset);
  return h.layout == Layout::masked ? decode_masked(pixels, h) : decode_blocks(pixels, h);
}

}  // namespace nimbrel
