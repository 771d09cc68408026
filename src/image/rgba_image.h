#pragma once
#include <cstdint>
#include <variant>
#include <vector>

#include "lib/result.h"

namespace nimbrel {

// Decoded pixels, row by row, four 8-bit channels (R, G, B, A) per pixel.
struct RgbaImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;
};

struct ImageSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// An image whose header claims a side above the caller's limit; it was never decoded.
struct OversizeImage {
  ImageSize size;
};

// What reading an image gives when the file itself could be read: its pixels, or only the size
// when the header claimed more than the caller accepts.
using ImageLoad = std::variant<RgbaImage, OversizeImage>;

}  // namespace nimbrel
