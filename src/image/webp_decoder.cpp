/*
 * Decodes WebP with libwebp. webp_size reads the size from the bitstream features without
 * decoding. decode_webp reads the same features first: a still image is decoded straight into a
 * buffer sized from them, with a stride of width*4. An animation goes through the animation
 * decoder, which composes the first frame on the full canvas, so the canvas sets the result's
 * size.
 */
#include <cstring>

#include <webp/decode.h>
#include <webp/demux.h>

#include "image/image_formats.h"

namespace nimbrel {

Result<ImageSize> webp_size(Bytes data) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK) return failure_because("invalid WebP");
  if (features.width <= 0 || features.height <= 0) return failure_because("WebP without a size");
  return ImageSize{uint32_t(features.width), uint32_t(features.height)};
}

namespace {

// An animation: its first frame as composed on the canvas.
Result<RgbaImage> decode_first_frame(Bytes data) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return failure_because("WebP library mismatch");
  options.color_mode = MODE_RGBA;
  // Decoding stays on the calling thread.
  options.use_threads = 0;
  const WebPData webp{data.data(), data.size()};
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&webp, &options);
  if (!decoder) return failure_because("invalid animated WebP");
  WebPAnimInfo info;
  uint8_t* frame = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetInfo(decoder, &info) || !WebPAnimDecoderGetNext(decoder, &frame, &timestamp)) {
    WebPAnimDecoderDelete(decoder);
    return failure_because("invalid animated WebP");
  }
  RgbaImage image{info.canvas_width, info.canvas_height, {}};
  image.pixels.assign(frame, frame + size_t{image.width} * image.height * 4);
  // The frame buffer belongs to the decoder, so the pixels are copied out before
  // WebPAnimDecoderDelete frees it.
  WebPAnimDecoderDelete(decoder);
  return image;
}

}  // namespace

Result<RgbaImage> decode_webp(Bytes data) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK) return failure_because("invalid WebP");
  if (features.has_animation) return decode_first_frame(data);
  RgbaImage image{uint32_t(features.width), uint32_t(features.height), {}};
  image.pixels.resize(size_t{image.width} * image.height * 4);
  // Fails if the buffer or stride does not fit the decoded picture, rather than writing past it.
  if (!WebPDecodeRGBAInto(data.data(), data.size(), image.pixels.data(), image.pixels.size(), int(image.width) * 4))
    return failure_because("invalid WebP");
  return image;
}

}  // namespace nimbrel
