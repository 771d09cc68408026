#pragma once
// The decoders of the accepted formats. Each pair reads the size from the header alone, and
// decodes the whole image to 8-bit RGBA; the caller checks the size before decoding.
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "image/rgba_image.h"

namespace nimbrel {

using Bytes = std::span<const uint8_t>;
using ImageDecode = std::variant<RgbaImage, ImageError>;

struct ImageFormat {
  ImageSizeRead (*size)(Bytes data);
  ImageDecode (*decode)(Bytes data);
  size_t header_bytes = 0;  // how much of the file `size` needs; 0 for the whole file
};

// The format named by a lower-case file extension, or null for one that is not read.
const ImageFormat* image_format_for_extension(std::string_view lower_extension);

ImageDecode decode_png(Bytes data);
ImageSizeRead jpeg_size(Bytes data);
ImageDecode decode_jpeg(Bytes data);
ImageSizeRead gif_size(Bytes data);
ImageDecode decode_gif(Bytes data);
ImageSizeRead webp_size(Bytes data);
ImageDecode decode_webp(Bytes data);
ImageSizeRead tiff_size(Bytes data);
ImageDecode decode_tiff(Bytes data);
ImageSizeRead exr_size(Bytes data);
ImageDecode decode_exr(Bytes data);
ImageSizeRead qoi_size(Bytes data);
ImageDecode decode_qoi(Bytes data);
ImageSizeRead tga_size(Bytes data);
ImageDecode decode_tga(Bytes data);
ImageSizeRead bmp_size(Bytes data);
ImageDecode decode_bmp(Bytes data);
ImageSizeRead hdr_size(Bytes data);
ImageDecode decode_hdr(Bytes data);
ImageSizeRead pnm_size(Bytes data);
ImageDecode decode_pnm(Bytes data);
ImageSizeRead farbfeld_size(Bytes data);
ImageDecode decode_farbfeld(Bytes data);
ImageSizeRead dds_size(Bytes data);
ImageDecode decode_dds(Bytes data);
ImageSizeRead ico_size(Bytes data);
ImageDecode decode_ico(Bytes data);

// Shared by decoders that hand part of their work to stb_image (BMP inside ICO, binary PNM).
ImageDecode decode_with_stb(Bytes data);
ImageSizeRead size_with_stb(Bytes data);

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
