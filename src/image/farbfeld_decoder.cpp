// Farbfeld: "farbfeld", big-endian width and height, then 16-bit big-endian RGBA. No Debian
// library reads it.
#include <cstring>

#include "image/image_formats.h"

namespace nimbrel {

// Sixteen bytes hold the magic and the two big-endian sides; a zero side is refused, so
// decode_farbfeld always works on a non-empty image.
Result<ImageSize> farbfeld_size(Bytes data) {
  if (data.size() < 16 || std::memcmp(data.data(), "farbfeld", 8) != 0) return failure_because("not a Farbfeld file");
  const uint32_t width = read_be32(&data[8]), height = read_be32(&data[12]);
  if (width == 0 || height == 0) return failure_because("Farbfeld without a size");
  return ImageSize{width, height};
}

Result<RgbaImage> decode_farbfeld(Bytes data) {
  const auto size = farbfeld_size(data);
  if (!size.ok()) return size.failure();
  const auto [width, height] = size.value();
  const size_t samples = size_t{width} * height * 4;
  // data.size() is at least 16 after farbfeld_size, so the subtraction cannot wrap; each sample
  // takes two bytes.
  if (data.size() - 16 < samples * 2) return failure_because("Farbfeld data ends early");
  RgbaImage image{width, height, std::vector<uint8_t>(samples)};
  for (size_t i = 0; i < samples; ++i) {
    const uint32_t v = uint32_t{data[16 + i * 2]} << 8 | data[17 + i * 2];
    // Rounds a 16-bit sample to 8 bits: 65535 gives 255 and 32896 gives 128.
    image.pixels[i] = static_cast<uint8_t>((v + 128) / 257);
  }
  return image;
}

}  // namespace nimbrel
