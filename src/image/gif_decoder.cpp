/*
 * Decodes GIF through giflib, reading from an in-memory span through a callback. gif_size and
 * decode_gif open the decoder the same way: GifSource holds the bytes and a read position that
 * read_gif_bytes advances, and GifHandle closes the decoder on every return. decode_gif walks the
 * records, keeps the transparent index from graphics control extensions met before the first image
 * descriptor, then draws only that frame onto a zeroed canvas of the logical screen's size,
 * clipping the frame to it.
 */
#include <cstring>

#include <gif_lib.h>

#include "image/image_formats.h"

namespace nimbrel {

namespace {

// The only state of the read callback; pos never passes data.size(), because each read copies at
// most what remains.
struct GifSource {
  Bytes data;
  size_t pos = 0;
};

// Returns the number of bytes copied: fewer than asked near the end of the data, and 0 once it is
// used up.
int read_gif_bytes(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  if (length <= 0) return 0;
  const size_t n = std::min(static_cast<size_t>(length), source->data.size() - source->pos);
  // An empty file has no buffer at all, and memcpy may not be handed a null pointer.
  if (n == 0) return 0;
  std::memcpy(out, source->data.data() + source->pos, n);
  source->pos += n;
  return static_cast<int>(n);
}

// Owns the decoder from DGifOpen, so every early return closes it; it stays null when the open
// failed.
struct GifHandle {
  GifFileType* gif = nullptr;
  ~GifHandle() {
    if (gif) DGifCloseFile(gif, nullptr);
  }
};

// Falls back to a fixed text when GifErrorString has none for the code.
Failure gif_error(int code) {
  const char* text = GifErrorString(code);
  return failure_because(text ? text : "invalid GIF");
}

// The canvas is the logical screen; frames are clipped to it.
ImageSize screen_size(const GifFileType* gif) { return {uint32_t(gif->SWidth), uint32_t(gif->SHeight)}; }

}  // namespace

Result<ImageSize> gif_size(Bytes data) {
  GifSource source{data};
  int error = 0;
  GifHandle handle{DGifOpen(&source, read_gif_bytes, &error)};
  if (!handle.gif) return gif_error(error);
  const ImageSize size = screen_size(handle.gif);
  // The same zero-side check as decode_gif, so the header size the caller compares against always
  // belongs to an image that can decode.
  if (size.width == 0 || size.height == 0) return failure_because("GIF with an empty screen");
  return size;
}

// The first frame drawn on a transparent canvas of the screen's size; later frames are never read.
Result<RgbaImage> decode_gif(Bytes data) {
  GifSource source{data};
  int error = 0;
  GifHandle handle{DGifOpen(&source, read_gif_bytes, &error)};
  if (!handle.gif) return gif_error(error);
  GifFileType* gif = handle.gif;
  const ImageSize size = screen_size(gif);
  if (size.width == 0 || size.height == 0) return failure_because("GIF with an empty screen");

  // -1 matches no line value, since those are 0 to 255, so without a graphics control extension
  // every pixel is drawn.
  int transparent = -1;
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) return gif_error(gif->Error);
    if (record == TERMINATE_RECORD_TYPE) return failure_because("GIF without an image");
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return gif_error(gif->Error);
      while (block) {
        // In a graphics control block, block[0] is its length, bit 0 of block[1] flags
        // transparency and block[4] is the index; a later extension before the image overrides an
        // earlier one.
        if (code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4 && (block[1] & 1)) transparent = block[4];
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return gif_error(gif->Error);
        code = 0;  // only the first block of an extension carries its fields
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return gif_error(gif->Error);
    break;
  }

  const GifImageDesc& frame = gif->Image;
  // A local colour map of the frame wins over the global one.
  const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!colors || frame.Width <= 0 || frame.Height <= 0) return failure_because("GIF frame without colours or size");

  // The canvas starts all zero, so pixels the frame leaves out, or marks transparent, are
  // transparent black.
  RgbaImage image{size.width, size.height, std::vector<uint8_t>(size_t{size.width} * size.height * 4, 0)};
  std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
  // Interlaced frames arrive in four passes; rows are placed where each pass puts them.
  std::vector<int> row_order;
  if (frame.Interlace) {
    // Example: a 10-row frame is read as rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    constexpr int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = starts[pass]; y < frame.Height; y += steps[pass]) row_order.push_back(y);
  } else {
    for (int y = 0; y < frame.Height; ++y) row_order.push_back(y);
  }
  for (const int y : row_order) {
    // Every row is read, even one outside the canvas, so the decoder stays on the right row.
    if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return gif_error(gif->Error);
    const long canvas_y = long{frame.Top} + y;
    if (canvas_y < 0 || canvas_y >= long{size.height}) continue;
    for (int x = 0; x < frame.Width; ++x) {
      const long canvas_x = long{frame.Left} + x;
      if (canvas_x < 0 || canvas_x >= long{size.width}) continue;
      const int index = line[static_cast<size_t>(x)];
      // An index past the colour count is skipped, as a transparent one is, so such pixels stay
      // transparent.
      if (index == transparent || index >= colors->ColorCount) continue;
      uint8_t* p = &image.pixels[(size_t(canvas_y) * size.width + size_t(canvas_x)) * 4];
      p[0] = colors->Colors[index].Red;
      p[1] = colors->Colors[index].Green;
      p[2] = colors->Colors[index].Blue;
      p[3] = 255;
    }
  }
  return image;
}

}  // namespace nimbrel
