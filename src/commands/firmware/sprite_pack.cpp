/*
 * Turns firmware RGB565 sprite pixels into 8-bit RGBA, scaling each channel with rounding and
 * making the transparent key colour fully transparent.
 */
#include "commands/firmware/sprite_pack.h"

#include <algorithm>

namespace nimbrel {

std::array<uint8_t, 4> expand_rgb565(uint16_t pixel) {
  if (pixel == kTransparentRgb565) return {0, 255, 0, 0};
  const uint32_t r = pixel >> 11, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
  // Rounded scaling: a 5-bit 16 gives (16*255+15)/31 = 132, while 31 gives 255 and 0 gives 0.
  return {static_cast<uint8_t>((r * 255 + 15) / 31), static_cast<uint8_t>((g * 255 + 31) / 63),
          static_cast<uint8_t>((b * 255 + 15) / 31), 255};
}

RgbaImage expand_rgb565_sprite(std::span<const uint8_t> pixels, uint16_t width, uint16_t height) {
  const uint32_t out_width = std::max<uint32_t>(width, 1), out_height = std::max<uint32_t>(height, 1);
  RgbaImage image{out_width, out_height, std::vector<uint8_t>(size_t{out_width} * out_height * 4, 0)};
  if (width == 0 || height == 0) return image;
  for (size_t i = 0; i < size_t{width} * height; ++i) {
    // Low byte first: bytes 0xE0, 0x07 give 0x07E0, the transparent colour.
    const auto rgba = expand_rgb565(static_cast<uint16_t>(pixels[2 * i] | (pixels[2 * i + 1] << 8)));
    std::copy(rgba.begin(), rgba.end(), image.pixels.begin() + static_cast<ptrdiff_t>(4 * i));
  }
  return image;
}

}  // namespace nimbrel
