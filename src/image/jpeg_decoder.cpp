/*
 * Decodes JPEG through libjpeg from memory, turning the library's fatal errors into failures.
 * with_jpeg installs an error manager whose error_exit formats the message and longjmps back,
 * opens the decompressor on the span, reads the header and hands the decompressor to a callback.
 * jpeg_size's callback only copies the header's sides; decode_jpeg's decodes every scanline into
 * RGBA, converting CMYK by hand.
 */
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "image/image_formats.h"

namespace nimbrel {

namespace {

// The cast of cinfo->err back to JpegErrors relies on manager being the first member, so both
// share one address.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
};

// Called by libjpeg on a fatal error and must not return: it saves the formatted text, then jumps
// to the setjmp in with_jpeg.
void on_jpeg_error(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}
// Warnings and trace messages are dropped, so only a fatal error ends a decode.
void on_jpeg_message(j_common_ptr, int) {}

// Runs `work` on a decompressor reading `data`; a library error comes back as its failure.
template <class Work>
Result<RgbaImage> with_jpeg(Bytes data, Work work) {
  jpeg_decompress_struct cinfo{};
  JpegErrors errors;
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = on_jpeg_error;
  errors.manager.emit_message = on_jpeg_message;
  RgbaImage image;
  // setjmp gives 0 on the first pass; after the longjmp it gives nonzero, and the decompressor is
  // destroyed before the failure returns.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return failure_because(errors.message);
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  work(cinfo, image);
  jpeg_destroy_decompress(&cinfo);
  return image;
}

}  // namespace

Result<ImageSize> jpeg_size(Bytes data) {
  auto read = with_jpeg(data, [](jpeg_decompress_struct& cinfo, RgbaImage& out) {
    out.width = cinfo.image_width;
    out.height = cinfo.image_height;
  });
  if (!read.ok()) return read.failure();
  const auto& image = read.value();
  return ImageSize{image.width, image.height};
}

Result<RgbaImage> decode_jpeg(Bytes data) {
  return with_jpeg(data, [](jpeg_decompress_struct& cinfo, RgbaImage& out) {
    // CMYK has no RGBA output in the library: it is converted here, Adobe files storing it inverted.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    out.width = cinfo.output_width;
    out.height = cinfo.output_height;
    out.pixels.resize(size_t{out.width} * out.height * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
      // The row pointer follows output_scanline into out.pixels; each call writes one row of width
      // times 4 bytes.
      JSAMPROW row = out.pixels.data() + size_t{cinfo.output_scanline} * out.width * 4;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    if (cmyk) {
      const bool inverted = cinfo.saw_Adobe_marker;
      for (size_t i = 0; i < out.pixels.size(); i += 4) {
        uint8_t* p = &out.pixels[i];
        const unsigned c = inverted ? p[0] : 255 - p[0], m = inverted ? p[1] : 255 - p[1];
        const unsigned y = inverted ? p[2] : 255 - p[2], k = inverted ? p[3] : 255 - p[3];
        // Example: an Adobe pixel 255, 0, 255, 255 gives opaque 255, 0, 255; the same bytes
        // without the marker give 0, 0, 0.
        p[0] = static_cast<uint8_t>(c * k / 255);
        p[1] = static_cast<uint8_t>(m * k / 255);
        p[2] = static_cast<uint8_t>(y * k / 255);
        p[3] = 255;
      }
    }
    jpeg_finish_decompress(&cinfo);
  });
}

}  // namespace nimbrel
