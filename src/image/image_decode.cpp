/*
 * Picks a decoder by the file extension and runs it in two stages. kFormats maps lower-case
 * extensions to ImageFormat entries that pair a header size reader with a full decoder, several
 * extensions sharing one entry. load_image reads the whole file, asks for the size first and
 * returns OversizeImage without decoding when a side is above max_side, then requires the decoded
 * image to match that size. read_image_size reads only the prefix of header_bytes when the format
 * gives one.
 */
#include "image/image_decode.h"

#include <algorithm>
#include <array>
#include <string>

#include "image/image_file.h"
#include "image/image_formats.h"
#include "image/png_codec.h"

namespace nimbrel {

namespace {

// Only PNG, DDS, Farbfeld and QOI give a header_bytes count; the other entries keep 0 and read the
// whole file even for the size alone.
constexpr ImageFormat kPng{png_header_size, decode_png, kPngHeaderBytes}, kJpeg{jpeg_size, decode_jpeg}, kGif{gif_size, decode_gif},
    kWebp{webp_size, decode_webp}, kTiff{tiff_size, decode_tiff}, kTga{tga_size, decode_tga}, kDds{dds_size, decode_dds, 148},
    kBmp{bmp_size, decode_bmp}, kIco{ico_size, decode_ico}, kHdr{hdr_size, decode_hdr}, kExr{exr_size, decode_exr},
    kPnm{pnm_size, decode_pnm}, kFarbfeld{farbfeld_size, decode_farbfeld, 16},
    kQoi{qoi_size, decode_qoi, 14};

struct NamedFormat {
  std::string_view extension;
  const ImageFormat* format;
};

// "avif" is a known name without a decoder here, so it falls through to "unreadable" like any other.
constexpr std::array kFormats{
    NamedFormat{"png", &kPng},   NamedFormat{"apng", &kPng},  NamedFormat{"jpg", &kJpeg},  NamedFormat{"jpeg", &kJpeg},
    NamedFormat{"jfif", &kJpeg}, NamedFormat{"gif", &kGif},   NamedFormat{"webp", &kWebp}, NamedFormat{"tif", &kTiff},
    NamedFormat{"tiff", &kTiff}, NamedFormat{"tga", &kTga},   NamedFormat{"dds", &kDds},   NamedFormat{"bmp", &kBmp},
    NamedFormat{"ico", &kIco},   NamedFormat{"hdr", &kHdr},   NamedFormat{"exr", &kExr},   NamedFormat{"pbm", &kPnm},
    NamedFormat{"pgm", &kPnm},   NamedFormat{"ppm", &kPnm},   NamedFormat{"pam", &kPnm},   NamedFormat{"pnm", &kPnm},
    NamedFormat{"ff", &kFarbfeld}, NamedFormat{"qoi", &kQoi},
};

// The extension is the text after the last dot of the file name; a name without a dot, or whose
// only dot leads, such as ".png", fails. Example: "Sheet.TAR.PNG" gives "png".
Result<const ImageFormat*> format_of(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return failure_because("the file name has no extension");
  std::string extension = name.substr(dot + 1);
  // Only ASCII A to Z are lowered; every other byte passes unchanged, so the lookup is exact for
  // them.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
  if (const auto* format = image_format_for_extension(extension)) return format;
  return failure_because("no decoder for the extension \"" + extension + "\"");
}

}  // namespace

// The first entry whose extension is equal wins; a null return means no format reads that
// extension.
const ImageFormat* image_format_for_extension(std::string_view lower_extension) {
  for (const auto& named : kFormats)
    if (named.extension == lower_extension) return named.format;
  return nullptr;
}

Result<ImageLoad> load_image(const std::filesystem::path& path, uint32_t max_side) {
  const auto format = format_of(path);
  if (!format.ok()) return format.failure();
  const auto bytes = read_image_bytes(path);
  if (!bytes.ok()) return bytes.failure();
  const Bytes data = bytes.value();
  const ImageFormat* decoder = format.value();

  // The size reader gets the whole file here, even for a format that gives header_bytes.
  const auto size = decoder->size(data);
  if (!size.ok()) return size.failure();
  const auto header = size.value();
  // An oversize image is a successful load carrying only its header size, not a failure.
  if (header.width > max_side || header.height > max_side) return ImageLoad{OversizeImage{header}};

  auto decoded = decoder->decode(data);
  if (!decoded.ok()) return decoded.failure();
  auto& image = decoded.value();
  // A decoder must agree with its header; anything else would let a crafted file slip past the limit.
  if (image.width != header.width || image.height != header.height ||
      image.pixels.size() != size_t{image.width} * image.height * 4)
    return failure_because("the decoded size differs from the header");
  return ImageLoad{std::move(image)};
}

Result<ImageSize> read_image_size(const std::filesystem::path& path) {
  const auto format = format_of(path);
  if (!format.ok()) return format.failure();
  const ImageFormat* decoder = format.value();
  // A nonzero header_bytes reads at most that prefix and skips the file-size cap, which
  // read_image_bytes applies only to whole reads.
  const auto bytes = read_image_bytes(path, decoder->header_bytes);
  if (!bytes.ok()) return bytes.failure();
  // A file shorter than header_bytes arrives as a shorter span, so the size reader must fail on
  // its own length check, as farbfeld_size does below 16 bytes.
  return decoder->size(bytes.value());
}

}  // namespace nimbrel
