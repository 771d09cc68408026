#pragma once
// The firmware's built-in sprites: raw RGB565 pixels, with pure green as the transparent colour.
#include <array>
#include <cstdint>
#include <span>

#include "image/rgba_image.h"

namespace nimbrel {

inline constexpr uint16_t kTransparentRgb565 = 0x07E0;

// One RGB565 pixel as 8-bit R, G, B, A, each channel scaled to the full 0..255 range.
std::array<uint8_t, 4> expand_rgb565(uint16_t pixel);

// A sprite of `width` × `height` little-endian RGB565 pixels (`pixels` holds exactly that many),
// row by row. A sprite with a side of 0 has no pixels and becomes a transparent image of
// max(width, 1) × max(height, 1).
RgbaImage expand_rgb565_sprite(std::span<const uint8_t> pixels, uint16_t width, uint16_t height);

}  // namespace nimbrel
