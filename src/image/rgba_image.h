#pragma once
#include <cstdint>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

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

// Why an image could not be read or written. `io` is set when the cause was an I/O failure,
// so that callers can word it like any other file error.
struct ImageError {
  std::string text;
  std::error_code io;
};

// An image whose header claims a side above the caller's limit; it was never decoded.
struct OversizeImage {
  ImageSize size;
};

using ImageLoad = std::variant<RgbaImage, OversizeImage, ImageError>;
using ImageSizeRead = std::variant<ImageSize, ImageError>;

}  // namespace nimbrel
