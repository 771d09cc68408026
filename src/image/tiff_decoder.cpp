/*
 * Decodes TIFF through libtiff straight from memory. TiffSource stands in for the file: the client
 * callbacks read and seek within the byte span, writing and mapping are refused, and TiffHandle
 * closes the TIFF on every return path. Both entry points open the data the same way and take the
 * size from the width and length tags. decode_tiff then has libtiff convert the current image to
 * packed RGBA, top row first, unpacks it into bytes, and divides premultiplied alpha back out
 * where the file stores it.
 */
#include <algorithm>
#include <cstring>

#include <tiffio.h>

#include "image/image_formats.h"

namespace nimbrel {

namespace {

struct TiffSource {
  Bytes data;
  toff_t pos = 0;
};

tmsize_t tiff_read(thandle_t h, void* out, tmsize_t size) {
  auto* s = static_cast<TiffSource*>(h);
  // Returns 0 at or past the end, which libtiff sees as a short read. Otherwise it copies what
  // remains, at most size bytes.
  if (size < 0 || s->pos >= s->data.size()) return 0;
  const size_t n = std::min(static_cast<size_t>(size), s->data.size() - static_cast<size_t>(s->pos));
  std::memcpy(out, s->data.data() + s->pos, n);
  s->pos += n;
  return static_cast<tmsize_t>(n);
}
tmsize_t tiff_write(thandle_t, void*, tmsize_t) { return 0; }
toff_t tiff_seek(thandle_t h, toff_t offset, int whence) {
  auto* s = static_cast<TiffSource*>(h);
  switch (whence) {
    case SEEK_SET: s->pos = offset; break;
    case SEEK_CUR: s->pos += offset; break;
    case SEEK_END: s->pos = s->data.size() + offset; break;
    default: return static_cast<toff_t>(-1);
  }
  return s->pos;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_file_size(thandle_t h) { return static_cast<TiffSource*>(h)->data.size(); }
int tiff_map(thandle_t, void**, toff_t*) { return 0; }
void tiff_unmap(thandle_t, void*, toff_t) {}

// The library prints its complaints to standard error by default; the caller words failures itself.
void quiet(const char*, const char*, va_list) {}

struct TiffHandle {
  TIFF* tiff = nullptr;
  ~TiffHandle() {
    if (tiff) TIFFClose(tiff);
  }
};

TIFF* open_tiff(TiffSource& source) {
  // The handlers apply to the whole process and are set before every open, so libtiff's messages
  // never reach standard error.
  TIFFSetErrorHandler(quiet);
  TIFFSetWarningHandler(quiet);
  // Opens for reading only; "m" keeps libtiff from trying to map the data.
  return TIFFClientOpen("image", "rm", &source, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_file_size,
                        tiff_map, tiff_unmap);
}

Result<ImageSize> size_of(TIFF* tiff) {
  uint32_t width = 0, height = 0;
  if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) ||
      width == 0 || height == 0)
    return failure_because("TIFF without a size");
  return ImageSize{width, height};
}

}  // namespace

Result<ImageSize> tiff_size(Bytes data) {
  TiffSource source{data};
  TiffHandle handle{open_tiff(source)};
  if (!handle.tiff) return failure_because("invalid TIFF");
  return size_of(handle.tiff);
}

Result<RgbaImage> decode_tiff(Bytes data) {
  TiffSource source{data};
  TiffHandle handle{open_tiff(source)};
  if (!handle.tiff) return failure_because("invalid TIFF");
  const auto size = size_of(handle.tiff);
  if (!size.ok()) return size.failure();
  const auto [width, height] = size.value();
  // The library premultiplies unassociated alpha on its way to RGBA; told that the extra sample
  // is unspecified, it hands colour and alpha over as stored. Associated alpha is divided out once.
  uint16_t extra_count = 0;
  uint16_t* extra_kinds = nullptr;
  bool associated = false;
  if (TIFFGetField(handle.tiff, TIFFTAG_EXTRASAMPLES, &extra_count, &extra_kinds) && extra_count > 0) {
    // Any kind other than unassociated alpha is treated as premultiplied and divided out below.
    associated = extra_kinds[0] != EXTRASAMPLE_UNASSALPHA;
    if (!associated) {
      std::vector<uint16_t> kinds(extra_kinds, extra_kinds + extra_count);
      kinds[0] = EXTRASAMPLE_UNSPECIFIED;
      // The changed tag lives only in this open handle, not in the data.
      TIFFSetField(handle.tiff, TIFFTAG_EXTRASAMPLES, extra_count, kinds.data());
    }
  }
  std::vector<uint32_t> raster(size_t{width} * height);
  if (!TIFFReadRGBAImageOriented(handle.tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
    return failure_because("TIFF could not be decoded");
  RgbaImage image{width, height, std::vector<uint8_t>(raster.size() * 4)};
  for (size_t i = 0; i < raster.size(); ++i) {
    const uint32_t a = TIFFGetA(raster[i]);
    const auto straight = [a, associated](uint32_t c) {
      if (!associated) return static_cast<uint8_t>(c);
      // Divides colour by alpha with rounding: c 64 and a 128 give (16320+64)/128 = 128. Zero
      // alpha gives black, and results above 255 are clamped.
      return static_cast<uint8_t>(a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a));
    };
    image.pixels[i * 4 + 0] = straight(TIFFGetR(raster[i]));
    image.pixels[i * 4 + 1] = straight(TIFFGetG(raster[i]));
    image.pixels[i * 4 + 2] = straight(TIFFGetB(raster[i]));
    image.pixels[i * 4 + 3] = static_cast<uint8_t>(a);
  }
  return image;
}

}  // namespace nimbrel
