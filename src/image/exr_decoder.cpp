#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// Types whose value the library reads by its own layout, whatever size the file declares.
constexpr std::pair<std::string_view, size_t> kFixedSizes[] = {
    {"box2i", 16},   {"box2f", 16},    {"chromaticities", 32}, {"compression", 1}, {"double", 8},
    {"envmap", 1},   {"float", 4},     {"int", 4},             {"keycode", 28},    {"lineOrder", 1},
    {"m33f", 36},    {"m44f", 64},     {"m33d", 72},           {"m44d", 128},      {"rational", 8},
    {"tiledesc", 9}, {"timecode", 8},  {"v2i", 8},             {"v2f", 8},         {"v2d", 16},
    {"v3i", 12},     {"v3f", 12},      {"v3d", 24},            {"deepImageState", 1}};

// The bytes the library reads for a value of `type` starting at `at`, when it reads by the value's
// own layout; nullopt for the types it reads by the declared size. Fails when the layout runs
// past the end of the file.
Result<std::optional<uint64_t>> laid_out_size(Bytes data, size_t at, std::string_view type) {
  for (const auto& [name, size] : kFixedSizes)
    if (type == name) return std::optional<uint64_t>(size);
  if (type == "chlist") {
    // Channels, each a name and 16 bytes, up to an empty name.
    size_t end = at;
    for (;;) {
      if (end >= data.size()) return failure_because("EXR header ends early");
      const auto* nul = static_cast<const uint8_t*>(std::memchr(data.data() + end, 0, data.size() - end));
      if (!nul) return failure_because("EXR header ends early");
      const size_t name = size_t(nul - (data.data() + end));
      end += name + 1;
      if (name == 0) return std::optional<uint64_t>(end - at);
      end += 16;
    }
  }
  if (type == "preview") {
    if (data.size() - at < 8) return failure_because("EXR header ends early");
    const uint32_t width = read_le32(data.data() + at), height = read_le32(data.data() + at + 4);
    const uint64_t pixels = uint64_t{width} * height;
    // Past what a 32-bit size can claim; times four, the count could also wrap round to a match.
    if (pixels > UINT32_MAX / 4)
      return failure_because("EXR preview of " + std::to_string(width) + "x" + std::to_string(height) +
                             " is larger than an attribute can hold");
    return std::optional<uint64_t>(8 + pixels * 4);
  }
  return std::optional<uint64_t>();
}

// The library allocates an attribute's value by the size the file claims for it, before reading
// it: a 17-byte file could ask for 2 GiB. Every attribute must fit in what follows it, and a value
// the library reads by its own layout must take exactly the claimed size, or the library would
// go on reading the attributes from another place than this check.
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
    const auto type = name ? skip_text() : std::nullopt;
    if (!type || data.size() - at < 4) return failure_because("EXR header ends early");
    const uint32_t size = read_le32(data.data() + at);
    at += 4;
    if (size > data.size() - at)
      return failure_because("EXR attribute \"" + std::string(*name) + "\" claims " + std::to_string(size) +
                             " bytes, more than the file holds");
    const auto laid_out = laid_out_size(data, at, *type);
    if (!laid_out.ok()) return laid_out.failure();
    if (laid_out.value() && *laid_out.value() != size)
      return failure_because("EXR attribute \"" + std::string(*name) + "\" claims " + std::to_string(size) +
                             " bytes, but its " + std::string(*type) + " value takes " +
                             std::to_string(*laid_out.value()));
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
