#pragma once
// The decoders of the accepted formats. Each pair reads the size from the header alone, and
// decodes the whole image to 8-bit RGBA; the caller checks the size before decoding.
#include <cstdint>
#include <span>
#include <string_view>

#include "image/rgba_image.h"

namespace nimbrel {

using Bytes = std::span<const uint8_t>;

struct ImageFormat {
  Result<ImageSize> (*size)(Bytes data);
  Result<RgbaImage> (*decode)(Bytes data);
  size_t header_bytes = 0;  // how much of the file `size` needs; 0 for the whole file
};

// The format named by a lower-case file extension, or null for one that is not read.
const ImageFormat* image_format_for_extension(std::string_view lower_extension);

Result<RgbaImage> decode_png(Bytes data);
Result<ImageSize> jpeg_size(Bytes data);
Result<RgbaImage> decode_jpeg(Bytes data);
Result<ImageSize> gif_size(Bytes data);
Result<RgbaImage> decode_gif(Bytes data);
Result<ImageSize> webp_size(Bytes data);
Result<RgbaImage> decode_webp(Bytes data);
Result<ImageSize> tiff_size(Bytes data);
Result<RgbaImage> decode_tiff(Bytes data);
Result<ImageSize> exr_size(Bytes data);
Result<RgbaImage> decode_exr(Bytes data);
Result<ImageSize> qoi_size(Bytes data);
Result<RgbaImage> decode_qoi(Bytes data);
Result<ImageSize> tga_size(Bytes data);
Result<RgbaImage> decode_tga(Bytes data);
Result<ImageSize> bmp_size(Bytes data);
Result<RgbaImage> decode_bmp(Bytes data);
Result<ImageSize> hdr_size(Bytes data);
Result<RgbaImage> decode_hdr(Bytes data);
Result<ImageSize> pnm_size(Bytes data);
Result<RgbaImage> decode_pnm(Bytes data);
Result<ImageSize> farbfeld_size(Bytes data);
Result<RgbaImage> decode_farbfeld(Bytes data);
Result<ImageSize> dds_size(Bytes data);
Result<RgbaImage> decode_dds(Bytes data);
Result<ImageSize> ico_size(Bytes data);
Result<RgbaImage> decode_ico(Bytes data);

// Shared by decoders that hand part of their work to stb_image (BMP inside ICO, binary PNM).
Result<RgbaImage> decode_with_stb(Bytes data);
Result<ImageSize> size_with_stb(Bytes data);

// A float sample of HDR or OpenEXR to 8 bits: clamped to 0..1 and scaled, without a tone curve.
uint8_t float_to_8bit(float v);

inline uint32_t read_be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline uint32_t read_le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline uint16_t read_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace nimbrel
