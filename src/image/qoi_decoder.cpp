/*
 * Reads QOI images. qoi_size checks the magic and takes width and height from the header, without
 * decoding. decode_qoi has the qoi library decode the whole file to four channels, copies the
 * pixels into an RgbaImage, and frees the library's buffer.
 */
#include <cstdlib>
#include <cstring>

#define QOI_IMPLEMENTATION
#define QOI_NO_STDIO
#include <qoi.h>

#include "image/image_formats.h"

namespace nimbrel {

Result<ImageSize> qoi_size(Bytes data) {
  if (data.size() < 14 || std::memcmp(data.data(), "qoif", 4) != 0) return failure_because("not a QOI file");
  const uint32_t width = read_be32(data.data() + 4), height = read_be32(data.data() + 8);
  if (width == 0 || height == 0) return failure_because("QOI without a size");
  return ImageSize{width, height};
}

Result<RgbaImage> decode_qoi(Bytes data) {
  qoi_desc desc{};
  void* pixels = qoi_decode(data.data(), static_cast<int>(data.size()), &desc, 4);
  if (!pixels) return failure_because("invalid QOI");
  RgbaImage image{desc.width, desc.height, {}};
  const auto* p = static_cast<const uint8_t*>(pixels);
  image.pixels.assign(p, p + size_t{desc.width} * desc.height * 4);
  std::free(pixels);
  return image;
}

}  // namespace nimbrel
