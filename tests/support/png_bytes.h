#pragma once
// The start of a PNG as the header reader needs it: signature and a whole IHDR chunk of the given
// size (8-bit RGBA), its CRC right, followed by `tail`.
#include <zlib.h>

#include <cstdint>
#include <string>

namespace test_support {

inline std::string png_of(uint32_t width, uint32_t height, const std::string& tail = "") {
  const auto be32 = [](uint32_t v) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
    return out;
  };
  const std::string ihdr = "IHDR" + be32(width) + be32(height) + std::string("\x08\x06\0\0\0", 5);
  const auto crc = ::crc32(::crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(ihdr.data()), uInt(ihdr.size()));
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(uint32_t(crc)) + tail;
}

}  // namespace test_support
