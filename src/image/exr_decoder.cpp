#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfRgbaFile.h>

#include "image/image_formats.h"

namespace nimbrel {

namespace {

class MemoryStream : public Imf::IStream {
 public:
  explicit MemoryStream(Bytes data) : Imf::IStream("image"), data_(data) {}
  bool read(char c[], int n) override {
    if (n < 0 || data_.size() - pos_ < static_cast<size_t>(n)) throw std::runtime_error("EXR file ends early");
    std::memcpy(c, data_.data() + pos_, static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
    return pos_ < data_.size();
  }
  uint64_t tellg() override { return pos_; }
  void seekg(uint64_t pos) override {
    if (pos > data_.size()) throw std::runtime_error("EXR seek past the end");
    pos_ = pos;
  }

 private:
  Bytes data_;
  size_t pos_ = 0;
};

// Opening a file allocates tables by the size its header claims; without a limit a tiny file
// could claim billions of lines. Sprites and sheets are far below this.
Imf::RgbaInputFile open_exr(MemoryStream& stream) {
  static const bool limited = [] {
    Imf::Header::setMaxImageSize(65535, 65535);
    Imf::Header::setMaxTileSize(65535, 65535);
    return true;
  }();
  (void)limited;
  return Imf::RgbaInputFile(stream, 0);
}

// The library allocates an attribute's value by the size the file claims for it, before reading
// it: a 17-byte file could ask for 2 GiB. Every attribute must fit in what follows it.
Result<void> check_attribute_sizes(Bytes data) {
  const bool multipart = (read_le32(data.data() + 4) & 0x1000) != 0;
  size_t at = 8;
  const auto skip_text = [&]() -> std::optional<std::string_view> {
    const auto* begin = data.data() + at;
    const auto* end = static_cast<const uint8_t*>(std::memchr(begin, 0, data.size() - at));
    if (!end) return std::nullopt;
    at += size_t(end - begin) + 1;
    return std::string_view(reinterpret_cast<const char*>(begin), size_t(end - begin));
  };
  for (;;) {
    if (at >= data.size()) return failure_because("EXR header ends early");
    if (data[at] == 0) {  // the end of one header; a multi-part file ends its list with an empty one
      ++at;
      if (!multipart || (at < data.size() && data[at] == 0)) return {};
      continue;
    }
    const auto name = skip_text();
    if (!name || !skip_text() || data.size() - at < 4) return failure_because("EXR header ends early");
    const uint32_t size = read_le32(data.data() + at);
    at += 4;
    if (size > data.size() - at)
      return failure_because("EXR attribute \"" + std::string(*name) + "\" claims " + std::to_string(size) +
                             " bytes, more than the file holds");
    at += size;
  }
}

Result<ImageSize> window_size(const Imath::Box2i& window) {
  const int64_t width = int64_t{window.max.x} - window.min.x + 1;
  const int64_t height = int64_t{window.max.y} - window.min.y + 1;
  if (width <= 0 || height <= 0 || width > UINT32_MAX || height > UINT32_MAX)
    return failure_because("EXR with an empty data window");
  return ImageSize{uint32_t(width), uint32_t(height)};
}

}  // namespace

Result<ImageSize> exr_size(Bytes data) {
  // The header alone: opening the whole file would already read tables sized by the image.
  try {
    if (data.size() < 8 || read_le32(data.data()) != 20000630u) return failure_because("not an OpenEXR file");
    if (const auto checked = check_attribute_sizes(data); !checked.ok()) return checked.failure();
    MemoryStream stream(data);
    int version = int(read_le32(data.data() + 4));
    stream.seekg(8);
    Imf::Header header;
    header.readFrom(stream, version);
    return window_size(header.dataWindow());
  } catch (const std::exception& e) {
    return failure_because(e.what());
  }
}

Result<RgbaImage> decode_exr(Bytes data) {
  try {
    if (data.size() < 8 || read_le32(data.data()) != 20000630u) return failure_because("not an OpenEXR file");
    if (const auto checked = check_attribute_sizes(data); !checked.ok()) return checked.failure();
    MemoryStream stream(data);
    Imf::RgbaInputFile file = open_exr(stream);
    const auto size = window_size(file.dataWindow());
    if (!size.ok()) return size.failure();
    const auto [width, height] = size.value();
    const auto& window = file.dataWindow();
    std::vector<Imf::Rgba> pixels(size_t{width} * height);
    // The frame buffer is addressed by data-window coordinates, which may start anywhere.
    Imf::Rgba* origin = pixels.data() - ptrdiff_t{window.min.x} - ptrdiff_t{window.min.y} * ptrdiff_t{width};
    file.setFrameBuffer(origin, 1, width);
    file.readPixels(window.min.y, window.max.y);
    RgbaImage image{width, height, std::vector<uint8_t>(pixels.size() * 4)};
    for (size_t i = 0; i < pixels.size(); ++i) {
      image.pixels[i * 4 + 0] = float_to_8bit(pixels[i].r);
      image.pixels[i * 4 + 1] = float_to_8bit(pixels[i].g);
      image.pixels[i * 4 + 2] = float_to_8bit(pixels[i].b);
      image.pixels[i * 4 + 3] = float_to_8bit(pixels[i].a);
    }
    return image;
  } catch (const std::exception& e) {
    return failure_because(e.what());
  }
}

}  // namespace nimbrel
