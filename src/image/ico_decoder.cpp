// ICO: the directory is read here and its largest image is decoded, by libpng when it is a PNG
// and by stb_image when it is a bitmap (given the file header that icons leave out).
#include <cstring>
#include <optional>

#include "image/image_formats.h"
#include "image/png_codec.h"

namespace nimbrel {

namespace {

struct IcoEntry {
  Bytes data;
  bool png = false;
  uint32_t width = 0, height = 0;
};

constexpr uint8_t kPngSignature[4] = {0x89, 'P', 'N', 'G'};
constexpr size_t kInfoHeaderMin = 40;

// The size an entry really has: its PNG header, or its bitmap header (whose height counts the
// colour bitmap and the transparency mask together).
Result<IcoEntry> read_entry(Bytes file, const uint8_t* record) {
  const uint32_t length = read_le32(record + 8), offset = read_le32(record + 12);
  if (offset > file.size() || length > file.size() - offset) return failure_because("ICO entry outside the file");
  IcoEntry entry{file.subspan(offset, length)};
  entry.png = length >= 4 && std::memcmp(entry.data.data(), kPngSignature, 4) == 0;
  if (entry.png) {
    const auto size = png_header_size(entry.data);
    if (!size.ok()) return size.failure();
    entry.width = size.value().width;
    entry.height = size.value().height;
    return entry;
  }
  if (length < kInfoHeaderMin || read_le32(entry.data.data()) < kInfoHeaderMin) return failure_because("ICO bitmap without a header");
  const auto width = static_cast<int32_t>(read_le32(entry.data.data() + 4));
  const auto height = static_cast<int32_t>(read_le32(entry.data.data() + 8));
  if (width <= 0 || height < 2) return failure_because("ICO bitmap without a size");
  entry.width = uint32_t(width);
  entry.height = uint32_t(height) / 2;
  return entry;
}

// The largest image of the directory (by area, the later entry on a tie).
Result<IcoEntry> largest_entry(Bytes file) {
  if (file.size() < 6 || read_le16(&file[0]) != 0 || (read_le16(&file[2]) != 1 && read_le16(&file[2]) != 2))
    return failure_because("not an ICO file");
  const size_t count = read_le16(&file[4]);
  if (count == 0 || file.size() < 6 + count * 16) return failure_because("ICO directory ends early");
  std::optional<IcoEntry> best;
  for (size_t i = 0; i < count; ++i) {
    auto entry = read_entry(file, &file[6 + i * 16]);
    if (!entry.ok()) return entry.failure();
    auto& e = entry.value();
    if (!best || uint64_t{e.width} * e.height >= uint64_t{best->width} * best->height) best = e;
  }
  return *best;
}

Result<RgbaImage> decode_bitmap_entry(const IcoEntry& entry) {
  const Bytes dib = entry.data;
  const uint32_t header_size = read_le32(dib.data());
  const uint16_t bits = read_le16(dib.data() + 14);
  uint32_t palette_colours = read_le32(dib.data() + 32);
  if (palette_colours == 0 && bits <= 8) palette_colours = 1u << bits;
  const uint64_t pixel_offset = 14 + uint64_t{header_size} + uint64_t{palette_colours} * 4;
  if (pixel_offset > 14 + dib.size()) return failure_because("ICO bitmap palette ends early");

  // A BMP file of the colour bitmap alone: file header, then the icon's bitmap with its height halved.
  std::vector<uint8_t> bmp(14 + dib.size());
  bmp[0] = 'B', bmp[1] = 'M';
  const uint32_t file_size = uint32_t(bmp.size()), offset = uint32_t(pixel_offset);
  std::memcpy(&bmp[2], &file_size, 4);
  std::memcpy(&bmp[10], &offset, 4);
  std::memcpy(&bmp[14], dib.data(), dib.size());
  std::memcpy(&bmp[14 + 8], &entry.height, 4);
  auto decoded = decode_with_stb(bmp);
  if (!decoded.ok()) return decoded.failure();
  auto& image = decoded.value();

  // Transparency comes from the alpha bytes of a 32-bit bitmap when it has any, else from the mask.
  const size_t colour_stride = ((size_t{entry.width} * bits + 31) / 32) * 4;
  const size_t colour_start = pixel_offset - 14;
  bool has_alpha = false;
  if (bits == 32)
    for (size_t y = 0; y < entry.height && !has_alpha; ++y)
      for (size_t x = 0; x < entry.width && !has_alpha; ++x) {
        const size_t at = colour_start + y * colour_stride + x * 4 + 3;
        has_alpha = at < dib.size() && dib[at] != 0;
      }
  if (has_alpha) return image;
  const size_t mask_start = colour_start + colour_stride * entry.height;
  const size_t mask_stride = ((size_t{entry.width} + 31) / 32) * 4;
  if (mask_start + mask_stride * entry.height > dib.size()) return image;
  for (size_t y = 0; y < entry.height; ++y) {
    const uint8_t* row = dib.data() + mask_start + (entry.height - 1 - y) * mask_stride;  // bottom-up
    for (size_t x = 0; x < entry.width; ++x)
      if ((row[x / 8] >> (7 - x % 8)) & 1) image.pixels[(y * entry.width + x) * 4 + 3] = 0;
  }
  return image;
}

}  // namespace

Result<ImageSize> ico_size(Bytes data) {
  const auto entry = largest_entry(data);
  if (!entry.ok()) return entry.failure();
  const auto& e = entry.value();
  return ImageSize{e.width, e.height};
}

Result<RgbaImage> decode_ico(Bytes data) {
  const auto entry = largest_entry(data);
  if (!entry.ok()) return entry.failure();
  const auto& e = entry.value();
  return e.png ? decode_png(e.data) : decode_bitmap_entry(e);
}

}  // namespace nimbrel
