// TGA, BMP and Radiance HDR through stb_image. stb_image picks its decoder by content, so each
// format's own signature is checked first: a file is read only as the format its extension names.
#include <cstdlib>
#include <cstring>

#include <stb_image.h>

#include "image/image_formats.h"

namespace nimbrel {

namespace {

bool starts_with(Bytes data, std::string_view prefix) {
  return data.size() >= prefix.size() && std::memcmp(data.data(), prefix.data(), prefix.size()) == 0;
}

Failure stb_error(const char* fallback) {
  const char* reason = stbi_failure_reason();
  return failure_because(reason ? reason : fallback);
}

// A TGA header has no signature; these fields rule out every other format stb_image knows,
// whose signatures all differ from them in the second or third byte.
bool looks_like_tga(Bytes data) {
  if (data.size() < 18) return false;
  const uint8_t colour_map = data[1], type = data[2];
  const bool known_type = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
  return colour_map <= 1 && known_type && read_le16(&data[12]) > 0 && read_le16(&data[14]) > 0;
}

bool looks_like_hdr(Bytes data) { return starts_with(data, "#?RADIANCE\n") || starts_with(data, "#?RGBE\n"); }

}  // namespace

Result<ImageSize> size_with_stb(Bytes data) {
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(data.data(), static_cast<int>(data.size()), &width, &height, &channels))
    return stb_error("unreadable image header");
  if (width <= 0 || height <= 0) return failure_because("image without a size");
  return ImageSize{uint32_t(width), uint32_t(height)};
}

Result<RgbaImage> decode_with_stb(Bytes data) {
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &width, &height, &channels, 4);
  if (!pixels) return stb_error("undecodable image");
  RgbaImage image{uint32_t(width), uint32_t(height), {}};
  image.pixels.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
  stbi_image_free(pixels);
  return image;
}

uint8_t float_to_8bit(float v) {
  if (!(v > 0.f)) return 0;  // also NaN
  const float scaled = v * 255.f + 0.5f;
  return scaled >= 255.f ? 255 : static_cast<uint8_t>(scaled);
}

Result<ImageSize> tga_size(Bytes data) {
  if (!looks_like_tga(data)) return failure_because("not a TGA file");
  return size_with_stb(data);
}
Result<RgbaImage> decode_tga(Bytes data) {
  if (!looks_like_tga(data)) return failure_because("not a TGA file");
  return decode_with_stb(data);
}

Result<ImageSize> bmp_size(Bytes data) {
  if (!starts_with(data, "BM")) return failure_because("not a BMP file");
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(data.data(), static_cast<int>(data.size()), &width, &height, &channels))
    return stb_error("unreadable image header");
  // A bitmap stored top-down says so by a negative height; the picture is the same.
  const int64_t rows = height < 0 ? -int64_t{height} : int64_t{height};
  if (width <= 0 || rows <= 0 || rows > INT32_MAX) return failure_because("image without a size");
  return ImageSize{uint32_t(width), uint32_t(rows)};
}
Result<RgbaImage> decode_bmp(Bytes data) {
  if (!starts_with(data, "BM")) return failure_because("not a BMP file");
  return decode_with_stb(data);
}

Result<ImageSize> hdr_size(Bytes data) {
  if (!looks_like_hdr(data)) return failure_because("not a Radiance HDR file");
  return size_with_stb(data);
}
Result<RgbaImage> decode_hdr(Bytes data) {
  if (!looks_like_hdr(data)) return failure_because("not a Radiance HDR file");
  // Plain clamping, as for OpenEXR: no tone curve of the library's own.
  stbi_hdr_to_ldr_gamma(1.0f);
  stbi_hdr_to_ldr_scale(1.0f);
  return decode_with_stb(data);
}

}  // namespace nimbrel
