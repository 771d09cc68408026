/*
 * Checks load_image, read_image_size, the PNG writer and a few format-specific readers against
 * fixture files in the test data folder and against byte strings built here. A load yields a
 * Result whose value is either decoded 8-bit RGBA pixels or an OversizeImage holding the size its
 * header claimed when a side exceeds the limit passed in; image_of and oversize_of pick those two
 * apart. The decoder is chosen by the file's extension, in any case, and content of another format
 * under an extension is refused. The hand-built headers use big-endian fields for PNG, QOI and
 * farbfeld and little-endian ones for BMP, DDS, GIF and EXR. They let claimed sizes and lying
 * attribute lengths reach the readers without any pixel data behind them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <tiffio.h>
#include <zlib.h>

#include "image/image_decode.h"
#include "image/image_formats.h"
#include "image/png_codec.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace nimbrel;

namespace {

const fs::path kData = NIMBREL_TEST_DATA_DIR;

// The decoded pixels, or the size refused from the header; null for a load that went otherwise.
const RgbaImage* image_of(const Result<ImageLoad>& load) {
  return load.ok() ? std::get_if<RgbaImage>(&load.value()) : nullptr;
}
const OversizeImage* oversize_of(const Result<ImageLoad>& load) {
  return load.ok() ? std::get_if<OversizeImage>(&load.value()) : nullptr;
}

using Pixel = std::array<int, 4>;

// The pattern every colour fixture shows (make_fixtures.py), in its three forms.
const std::vector<Pixel> kPattern = {
    {255, 0, 0, 255}, {0, 255, 0, 255},     {0, 0, 255, 255},    {255, 255, 255, 255},
    {0, 0, 0, 255},   {255, 255, 0, 255},   {0, 255, 255, 128},  {0, 0, 0, 0},
    {128, 128, 128, 255}, {255, 0, 255, 255}, {64, 32, 16, 255}, {16, 32, 64, 255},
};

// For fixtures whose format holds no alpha: every alpha becomes 255, so the fully transparent
// pixel turns opaque black.
std::vector<Pixel> opaque_pattern() {
  auto out = kPattern;
  for (auto& p : out) p[3] = 255;
  return out;
}

// For one-bit transparency: only the half-transparent pixel {0,255,255,128} turns opaque, and the
// fully transparent one stays.
std::vector<Pixel> binary_pattern() {
  auto out = kPattern;
  for (auto& p : out)
    if (p[3] == 128) p[3] = 255;
  return out;
}

// `pixels` of a 4-wide image, each pixel repeated `factor` times in both directions.
std::vector<Pixel> scaled(const std::vector<Pixel>& pixels, int factor) {
  std::vector<Pixel> out;
  // With factor 4 a 4 x 3 picture becomes 16 x 12; output pixel x 5, y 9 reads source index 9 / 4
  // * 4 + 5 / 4 = 9.
  const int width = 4, height = int(pixels.size()) / width;
  for (int y = 0; y < height * factor; ++y)
    for (int x = 0; x < width * factor; ++x) out.push_back(pixels[size_t(y / factor * width + x / factor)]);
  return out;
}

// Four grey levels in equal steps of 85 from black to white.
const std::vector<Pixel> kGreys = {{0, 0, 0, 255}, {85, 85, 85, 255}, {170, 170, 170, 255}, {255, 255, 255, 255}};
const std::vector<Pixel> kBits = {{0, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}};

// Black where x + y is even, white where it is odd.
std::vector<Pixel> checker() {
  std::vector<Pixel> out;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) out.push_back((x + y) % 2 ? Pixel{255, 255, 255, 255} : Pixel{0, 0, 0, 255});
  return out;
}

// The first frame of hidden-default.apng on its transparent 4 × 3 canvas.
std::vector<Pixel> hidden_default_frame() {
  // Indexes are y * 4 + x, so 5, 6, 9 and 10 form a 2 x 2 block in the middle of the canvas.
  std::vector<Pixel> out(12, Pixel{0, 0, 0, 0});
  out[5] = {255, 0, 0, 255};
  out[6] = {0, 255, 0, 255};
  out[9] = {0, 0, 255, 255};
  out[10] = {255, 255, 255, 255};
  return out;
}

// White 4 × 4 blocks whose alpha runs through the codes of the format.
std::vector<Pixel> alpha_ramp(const std::vector<int>& alphas) {
  std::vector<Pixel> out;
  for (const int a : alphas) out.push_back({255, 255, 255, a});
  return out;
}
std::vector<Pixel> dxt5_ramp() {
  const std::vector<int> codes = {255, 0, 219, 182, 146, 109, 73, 36};  // 255 and 0 with six steps between
  std::vector<int> alphas;
  // The sixteen pixels run through the eight codes twice.
  for (int i = 0; i < 16; ++i) alphas.push_back(codes[size_t(i % 8)]);
  return alpha_ramp(alphas);
}
std::vector<Pixel> dxt3_ramp() {
  std::vector<int> alphas;
  // Four-bit alpha widened by 17, so code 15 is 255.
  for (int i = 0; i < 16; ++i) alphas.push_back(i * 17);
  return alpha_ramp(alphas);
}

struct Fixture {
  const char* file;
  uint32_t width, height;
  std::vector<Pixel> expected;
  int tolerance;  // per channel; lossy formats only
};

std::vector<Fixture> fixtures() {
  // Lossy formats get a per-channel tolerance: 8 for JPEG, 12 for CMYK JFIF, 2 for grey JPEG, 3
  // for HDR, 4 for EXR and 1 for DXT5.
  const auto pattern = kPattern, opaque = opaque_pattern(), binary = binary_pattern();
  return {
      {"pattern.png", 4, 3, pattern, 0},      {"pattern16.png", 4, 3, pattern, 0},  {"palette.png", 4, 3, pattern, 0},
      {"grey.png", 4, 1, kGreys, 0},          {"grey16.png", 4, 1, kGreys, 0},      {"animated.apng", 4, 3, pattern, 0},
      {"hidden-default.apng", 4, 3, hidden_default_frame(), 0},
      {"opaque.jpg", 4, 3, opaque, 8},        {"grey.jpeg", 4, 1, kGreys, 2},       {"cmyk.jfif", 4, 3, opaque, 12},
      {"binary.gif", 4, 3, binary, 0},        {"animated.gif", 4, 3, binary, 0},    {"pattern.webp", 4, 3, pattern, 0},
      {"animated.webp", 4, 3, pattern, 0},    {"pattern.tif", 4, 3, pattern, 0},    {"pattern16.tiff", 4, 3, pattern, 0},
      {"pattern.tga", 4, 3, pattern, 0},      {"bottom-up-rle.tga", 4, 3, pattern, 0},      {"pattern.dds", 4, 3, pattern, 0},    {"checker.dds", 4, 4, checker(), 0},
      {"ramp-dxt5.dds", 4, 4, dxt5_ramp(), 1}, {"ramp-dxt3.dds", 4, 4, dxt3_ramp(), 0},
      {"opaque.bmp", 4, 3, opaque, 0},        {"pattern.bmp", 4, 3, pattern, 0},    {"pattern.ico", 4, 3, pattern, 0},
      {"png-entry.ico", 4, 3, pattern, 0},    {"masked.ico", 4, 3, binary, 0},
      {"pattern.hdr", 4, 3, opaque, 3},       {"pattern.exr", 4, 3, pattern, 4},    {"opaque.ppm", 4, 3, opaque, 0},
      {"plain.ppm", 4, 3, opaque, 0},         {"grey16.pgm", 4, 1, kGreys, 0},      {"plain.pgm", 4, 1, kGreys, 0},
      {"bits.pbm", 4, 1, kBits, 0},           {"plain.pbm", 4, 1, kBits, 0},        {"pattern.pam", 4, 3, pattern, 0},
      {"pattern.ff", 4, 3, pattern, 0},       {"pattern.qoi", 4, 3, pattern, 0},    {"interlaced.png", 4, 3, pattern, 0},
      {"interlaced.gif", 16, 12, scaled(binary, 4), 0},    {"progressive.jpg", 4, 3, opaque, 8},
  };
}

using TempDir = test_support::TempFolder;

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Big-endian, as PNG, QOI and farbfeld store their sizes.
std::string be32(uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
// Little-endian, for BMP, DDS, GIF and EXR fields.
std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string le16(uint16_t v) { return {char(v), char(v >> 8)}; }


// A PNG that ends after its IHDR chunk.
std::string png_header_only(uint32_t width, uint32_t height) {
  // IHDR data is 13 bytes: width, height, bit depth 8, colour type 6 and three zero method bytes;
  // the CRC covers the type and the data.
  std::string ihdr = "IHDR" + be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5);
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), static_cast<uInt>(ihdr.size()));
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(static_cast<uint32_t>(crc));
}

// An OpenEXR header (scan lines, no compression, one half channel R) and nothing after it.
std::string exr_header_only(uint32_t width, uint32_t height) {
  // An EXR attribute is its name and type, each ended by a null, then a little-endian size and the
  // value.
  const auto attribute = [](const std::string& name, const std::string& type, const std::string& value) {
    return name + '\0' + type + '\0' + le32(uint32_t(value.size())) + value;
  };
  // box2i bounds are inclusive, so the maximum is one less than the side.
  const std::string window = le32(0) + le32(0) + le32(width - 1) + le32(height - 1);
  std::string out = std::string("\x76\x2f\x31\x01", 4) + le32(2);
  // One channel named R with pixel type 1, four bytes of linear flag and reserved space, sampling
  // 1 and 1, then a null ending the list.
  out += attribute("channels", "chlist", std::string("R\0", 2) + le32(1) + std::string(4, '\0') + le32(1) + le32(1) + '\0');
  out += attribute("compression", "compression", std::string(1, '\0'));
  out += attribute("dataWindow", "box2i", window);
  out += attribute("displayWindow", "box2i", window);
  out += attribute("lineOrder", "lineOrder", std::string(1, '\0'));
  out += attribute("pixelAspectRatio", "float", std::string("\x00\x00\x80\x3f", 4));
  out += attribute("screenWindowCenter", "v2f", std::string(8, '\0'));
  out += attribute("screenWindowWidth", "float", std::string("\x00\x00\x80\x3f", 4));
  // The trailing null ends the header's attribute list, with no offset table or pixels after it.
  return out + '\0';
}

}  // namespace

TEST(ImageDecode, EveryFormatReadsAsTheExpected8BitRgbaPixels) {
  for (const auto& f : fixtures()) {
    SCOPED_TRACE(f.file);
    // 512 is the side limit; every fixture is far below it.
    const auto load = load_image(kData / f.file, 512);
    // FAIL and each ASSERT end the whole test at the first bad fixture, while channel mismatches
    // are only recorded.
    if (!load.ok()) FAIL() << load.failure().cause;
    const auto* image = image_of(load);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, f.width);
    ASSERT_EQ(image->height, f.height);
    // Four bytes per pixel, rows from the top, matching the order of the expected lists.
    ASSERT_EQ(image->pixels.size(), f.expected.size() * 4);
    for (size_t i = 0; i < f.expected.size(); ++i)
      for (size_t c = 0; c < 4; ++c)
        EXPECT_NEAR(image->pixels[i * 4 + c], f.expected[i][c], f.tolerance) << "pixel " << i << " channel " << c;

    // read_image_size has to report the same size the decode gave.
    const auto size = read_image_size(kData / f.file);
    ASSERT_TRUE(size.ok());
    EXPECT_EQ(size.value().width, f.width);
    EXPECT_EQ(size.value().height, f.height);
  }
}

TEST(ImageDecode, ExtensionChoosesTheDecoderWhateverTheCase) {
  TempDir dir;
  fs::copy_file(kData / "pattern.png", dir.path() / "UPPER.PNG");
  fs::copy_file(kData / "pattern.tga", dir.path() / "mixed.Tga");
  EXPECT_NE(image_of(load_image(dir.path() / "UPPER.PNG", 512)), nullptr);
  EXPECT_NE(image_of(load_image(dir.path() / "mixed.Tga", 512)), nullptr);
}

// Every format gets content of another format under its own extension; the decoders that could
// sniff content (stb_image reads PNG, JPEG, GIF and more) must still refuse it.
TEST(ImageDecode, ContentOfAnotherFormatIsUnreadable) {
  TempDir dir;
  const char* extensions[] = {"apng", "jpg", "jpeg", "jfif", "gif", "webp", "tif", "tiff", "tga", "dds", "bmp", "ico",
                              "hdr", "exr", "pbm", "pgm", "ppm", "pam", "pnm", "ff", "qoi"};
  for (const char* extension : extensions) {
    for (const char* source : {"pattern.png", "opaque.jpg", "binary.gif"}) {
      // A source is never tried under its own extension.
      if (fs::path(source).extension() == std::string(".") + extension) continue;
      if (std::string(source) == "pattern.png" && std::string(extension) == "apng") continue;  // PNG is APNG's content
      // JPEG content is the proper content for .jpeg and .jfif too.
      if (std::string(source) == "opaque.jpg" && (std::string(extension) == "jpeg" || std::string(extension) == "jfif")) continue;
      SCOPED_TRACE(std::string(source) + " as ." + extension);
      const auto target = dir.path() / (std::string("x.") + extension);
      // The same target name is reused for each source, hence the overwrite.
      fs::copy_file(kData / source, target, fs::copy_options::overwrite_existing);
      EXPECT_FALSE(load_image(target, 512).ok());
    }
  }
}

// std::filesystem gives a name like .png an empty extension, so it is refused like a name without
// one.
TEST(ImageDecode, UnknownOrMissingExtensionAndBrokenFilesAreUnreadable) {
  TempDir dir;
  fs::copy_file(kData / "pattern.png", dir.path() / "x.avif");
  fs::copy_file(kData / "pattern.png", dir.path() / "noextension");
  fs::copy_file(kData / "pattern.png", dir.path() / ".png");
  write_bytes(dir.path() / "empty.png", "");
  const std::string whole = [] {
    std::ifstream in(kData / "pattern.png", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  write_bytes(dir.path() / "truncated.png", whole.substr(0, whole.size() - 20));
  fs::create_directory(dir.path() / "folder.png");
  for (const char* name : {"x.avif", "noextension", ".png", "empty.png", "truncated.png", "folder.png", "absent.png"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(load_image(dir.path() / name, 512).ok());
  }
}

TEST(ImageDecode, OpeningANamedPipeDoesNotWait) {
  TempDir dir;
  // Opening a FIFO for reading blocks until a writer appears, so a blocking open would hang here;
  // the .png name makes a decoder be chosen.
  ASSERT_EQ(mkfifo((dir.path() / "5.png").c_str(), 0644), 0);
  EXPECT_FALSE(load_image(dir.path() / "5.png", 512).ok());
}

// Tiny files whose headers claim 60000 × 60000: refused from the header, never decoded.
TEST(ImageDecode, HugeClaimedSizeIsRefusedFromTheHeader) {
  TempDir dir;
  // Far above the 512 limit on both sides.
  const uint32_t n = 60000;
  const std::string pam = "P7\nWIDTH 60000\nHEIGHT 60000\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  // Header size 124, then height and width, then a 32-byte pixel format with 32-bit masks; the
  // resize to 128 bytes covers the magic and header, with no pixels after them.
  std::string dds = "DDS " + le32(124) + le32(0x100f) + le32(n) + le32(n) + std::string(56, '\0');
  dds += le32(32) + le32(0x41) + le32(0) + le32(32) + le32(0xff0000) + le32(0xff00) + le32(0xff) + le32(0xff000000);
  dds.resize(128, '\0');
  // A 14-byte file header and a 40-byte info header: width, height, one plane, 32 bits, then 24
  // zero bytes to finish the 40.
  const std::string bmp = "BM" + le32(54) + le32(0) + le32(54) + le32(40) + le32(n) + le32(n) + le16(1) + le16(32) +
                          std::string(24, '\0');
  // GIF keeps the logical screen size in 16-bit fields, and 60000 fits.
  const std::string gif = std::string("GIF89a") + le16(n) + le16(n) + std::string("\0\0\0", 3);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"huge.png", png_header_only(n, n)},
      {"huge.qoi", "qoif" + be32(n) + be32(n) + std::string("\x04\x00", 2)},
      {"huge.ff", "farbfeld" + be32(n) + be32(n)},
      {"huge.pam", pam},
      {"huge.ppm", "P6\n60000 60000\n255\n"},
      {"huge.dds", dds},
      {"huge.bmp", bmp},
      {"huge.gif", gif},
      {"huge.exr", exr_header_only(n, n)},
  };
  // Each file must come back as an OversizeImage with the claimed size, not as a failure.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(dir.path() / c.name, c.bytes);
    const auto load = load_image(dir.path() / c.name, 512);
    const auto* oversize = oversize_of(load);
    ASSERT_NE(oversize, nullptr);
    EXPECT_EQ(oversize->size.width, n);
    EXPECT_EQ(oversize->size.height, n);
  }
}

TEST(ImageDecode, SideLimitIsInclusive) {
  TempDir dir;
  // 512 wide is exactly the limit and still decodes; 513 is refused with its size.
  const RgbaImage at_limit{512, 3, std::vector<uint8_t>(512 * 3 * 4, 7)};
  const RgbaImage over{513, 10, std::vector<uint8_t>(513 * 10 * 4, 7)};
  ASSERT_TRUE(write_png_rgba(dir.path() / "a.png", at_limit).ok());
  ASSERT_TRUE(write_png_rgba(dir.path() / "b.png", over).ok());
  EXPECT_NE(image_of(load_image(dir.path() / "a.png", 512)), nullptr);
  const auto load = load_image(dir.path() / "b.png", 512);
  ASSERT_NE(oversize_of(load), nullptr);
  EXPECT_EQ(oversize_of(load)->size.width, 513u);
  EXPECT_EQ(oversize_of(load)->size.height, 10u);
}

TEST(PngCodec, WritesEightBitRgbaThatReadsBackExactly) {
  TempDir dir;
  const auto load = load_image(kData / "pattern16.png", 512);
  ASSERT_NE(image_of(load), nullptr);
  const auto& image = *image_of(load);
  ASSERT_TRUE(write_png_rgba(dir.path() / "out.png", image).ok());

  std::ifstream in(dir.path() / "out.png", std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  // 33 bytes hold the signature and the whole IHDR chunk: 8 + 4 + 4 + 13 + 4.
  ASSERT_GE(bytes.size(), 33u);
  // Byte 24 is the bit depth: 8 for the signature, then 4 each for length, type, width and height.
  EXPECT_EQ(bytes[24], 8) << "bit depth";
  EXPECT_EQ(bytes[25], 6) << "colour type RGBA";
  const auto again = load_image(dir.path() / "out.png", 512);
  ASSERT_NE(image_of(again), nullptr);
  // A 16-bit source decoded to 8 bits must survive a write and a read unchanged.
  EXPECT_EQ(image_of(again)->pixels, image.pixels);
}

TEST(PngCodec, WriteFailureCarriesTheIoError) {
  TempDir dir;
  const RgbaImage pixel{1, 1, {0, 0, 0, 0}};
  // The writer does not create the missing folder, and the failure keeps the errno condition.
  const auto written = write_png_rgba(dir.path() / "missing" / "0.png", pixel);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.failure().code, std::errc::no_such_file_or_directory);
}

namespace {

// A 2 × 2 32-bit BMP (BITMAPINFOHEADER, BI_RGB) whose rows are stored bottom-up, or top-down with
// its height negated; both show red and green over blue and white.
std::string bmp_2x2(bool top_down) {
  // 32-bit BMP stores each pixel as blue, green, red, alpha.
  const std::string top = std::string("\x00\x00\xff\xff\x00\xff\x00\xff", 8);     // red, green (BGRA)
  const std::string bottom = std::string("\xff\x00\x00\xff\xff\xff\xff\xff", 8);  // blue, white
  const std::string pixels = top_down ? top + bottom : bottom + top;
  // The negated height is stored as its two's-complement bits; after compression 0 and image size
  // 16, the 16 zero bytes are the last four fields of the 40-byte header.
  return "BM" + le32(54 + 16) + le32(0) + le32(54) + le32(40) + le32(2) + le32(top_down ? uint32_t(-2) : 2u) + le16(1) +
         le16(32) + le32(0) + le32(16) + std::string(16, '\0') + pixels;
}

// A 2 × 1 RGBA TIFF (8 bits, contiguous) whose alpha is stored as `extra_sample`.
void write_rgba_tiff(const fs::path& path, const std::vector<uint8_t>& pixels, uint16_t extra_sample) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 2);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra_sample);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
  std::vector<uint8_t> row = pixels;
  // TIFFWriteScanline returns 1 on success; TIFFClose then finishes the file.
  ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), 0, 0), 1);
  TIFFClose(tiff);
}

std::vector<uint8_t> pixels_of(const fs::path& path) {
  const auto load = load_image(path, 512);
  // A failed load is recorded but returns empty pixels, so the comparison that follows fails as
  // well.
  if (!load.ok()) ADD_FAILURE() << load.failure().cause;
  const auto* image = image_of(load);
  return image ? image->pixels : std::vector<uint8_t>{};
}

}  // namespace

TEST(ImageDecode, ATopDownBmpShowsTheSamePictureAsABottomUpOne) {
  TempDir dir;
  write_bytes(dir.path() / "bottom-up.bmp", bmp_2x2(false));
  write_bytes(dir.path() / "top-down.bmp", bmp_2x2(true));
  // Top row red and green, bottom row blue and white, in top-to-bottom RGBA order.
  const std::vector<uint8_t> expected = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  EXPECT_EQ(pixels_of(dir.path() / "bottom-up.bmp"), expected);
  EXPECT_EQ(pixels_of(dir.path() / "top-down.bmp"), expected);
}

// Unassociated alpha keeps its colours exactly; premultiplied colour is divided out once.
TEST(ImageDecode, TiffAlphaIsConvertedOnlyWhenItIsPremultiplied) {
  TempDir dir;
  // Alpha 1 with colours 200, 100, 50 comes back unchanged, so nothing is multiplied or divided.
  const std::vector<uint8_t> straight = {213, 91, 153, 64, 200, 100, 50, 1};
  write_rgba_tiff(dir.path() / "straight.tif", straight, EXTRASAMPLE_UNASSALPHA);
  EXPECT_EQ(pixels_of(dir.path() / "straight.tif"), straight);

  write_rgba_tiff(dir.path() / "premultiplied.tif", {100, 50, 25, 128, 0, 0, 0, 0}, EXTRASAMPLE_ASSOCALPHA);
  // Colours are multiplied by 255 over alpha and rounded: 100 x 255 / 128 is 199.2, giving 199, 50
  // gives 99.6, rounded to 100, and 25 gives 49.8, rounded to 50; an alpha of 0 leaves zeros.
  EXPECT_EQ(pixels_of(dir.path() / "premultiplied.tif"), (std::vector<uint8_t>{199, 100, 50, 128, 0, 0, 0, 0}));
}

TEST(ImageDecode, EmptyAndLyingHeadersAreRefusedBeforeTheLibraryAllocates) {
  TempDir dir;
  write_bytes(dir.path() / "empty.gif", "");
  EXPECT_FALSE(load_image(dir.path() / "empty.gif", 512).ok());
  // The size reader and the decoder each refuse empty input themselves.
  EXPECT_FALSE(gif_size({}).ok());
  EXPECT_FALSE(decode_gif({}).ok());

  // 17 bytes: magic, version, one attribute of an unknown type that claims 2 GiB.
  const std::string exr = std::string("\x76\x2f\x31\x01", 4) + le32(2) + std::string("a\0x\0", 4) + le32(0x7fffffff) + "z";
  ASSERT_EQ(exr.size(), 17u);
  write_bytes(dir.path() / "lying.exr", exr);
  const auto load = load_image(dir.path() / "lying.exr", 512);
  ASSERT_FALSE(load.ok());
  EXPECT_EQ(load.failure().cause, "EXR attribute \"a\" claims 2147483647 bytes, more than the file holds");

  // A value the library reads by its own layout must take what its size claims, or the library
  // reads the next attribute from elsewhere: here an empty channel list claims no bytes, so the
  // library's next attribute claims 1.8 GB where this check saw the header end.
  const std::string desync = std::string("\x76\x2f\x31\x01", 4) + le32(2) + std::string("c\0chlist\0", 9) + le32(0) +
                             std::string("\0a\0x\0", 5) + le32(0x6c000000);
  // 4 + 4 + 9 + 4 + 5 + 4 bytes: the chlist attribute and the start of the next one.
  ASSERT_EQ(desync.size(), 30u);
  write_bytes(dir.path() / "desync.exr", desync);
  const auto desynced = load_image(dir.path() / "desync.exr", 512);
  ASSERT_FALSE(desynced.ok());
  EXPECT_EQ(desynced.failure().cause, "EXR attribute \"c\" claims 0 bytes, but its chlist value takes 1");
  std::string wrong_int = exr_header_only(4, 4);
  const auto aspect = wrong_int.find(std::string("pixelAspectRatio\0float\0", 23));
  ASSERT_NE(aspect, std::string::npos);
  // 23 bytes skip the name, the type and their nulls to reach the size field, which becomes 3.
  wrong_int.replace(aspect + 23, 4, le32(3));
  EXPECT_EQ(exr_size(Bytes(reinterpret_cast<const uint8_t*>(wrong_int.data()), wrong_int.size())).failure().cause,
            "EXR attribute \"pixelAspectRatio\" claims 3 bytes, but its float value takes 4");
  // A preview whose pixel count times four would wrap round to the size it claims.
  const std::string preview = std::string("\x76\x2f\x31\x01", 4) + le32(2) + std::string("p\0preview\0", 10) + le32(8) +
                              le32(0x10000) + le32(0x10000) + '\0';
  EXPECT_EQ(exr_size(Bytes(reinterpret_cast<const uint8_t*>(preview.data()), preview.size())).failure().cause,
            "EXR preview of 65536x65536 is larger than an attribute can hold");
}
