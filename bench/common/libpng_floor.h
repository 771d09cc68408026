// The encoding half of the PNG floors: libpng alone, with its default settings.
#pragma once
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace nimbrel::bench {

// Writes 8-bit RGBA pixels to `path` as a PNG.
inline void libpng_write(const std::filesystem::path& path, const uint8_t* rgba, uint32_t width, uint32_t height) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) std::abort();
  png_structp write = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(write);
  if (setjmp(png_jmpbuf(write))) std::abort();
  png_init_io(write, out);
  png_set_IHDR(write, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(write, info);
  std::vector<png_bytep> rows(height);
  for (uint32_t y = 0; y < height; ++y) rows[y] = const_cast<uint8_t*>(rgba) + size_t{y} * width * 4;
  png_write_image(write, rows.data());
  png_write_end(write, nullptr);
  png_destroy_write_struct(&write, &info);
  std::fclose(out);
}

}  // namespace nimbrel::bench
