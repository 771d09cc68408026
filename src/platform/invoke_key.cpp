/*
 * Makes the invoke key: 16 bytes from libsodium's random source, written as 20 characters of Z85
 * text, with the bytes wiped before the text is returned.
 */
#include "platform/invoke_key.h"

#include <sodium.h>

#include <array>
#include <cstdint>

namespace nimbrel::platform {

namespace {
constexpr char kZ85[] =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
}

std::string random_invoke_key() {
  std::array<uint8_t, 16> bytes;
  randombytes_buf(bytes.data(), bytes.size());
  std::string text;
  text.reserve(20);
  for (size_t i = 0; i < bytes.size(); i += 4) {
    // Four bytes read big-endian, so 00 00 00 55 gives the value 85.
    uint32_t value = uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 | uint32_t(bytes[i + 2]) << 8 | bytes[i + 3];
    char group[5];
    // Five base-85 digits, lowest last: 85 gives digits 0 0 0 1 0.
    for (int j = 4; j >= 0; --j) {
      group[j] = kZ85[value % 85];
      value /= 85;
    }
    text.append(group, 5);
  }
  sodium_memzero(bytes.data(), bytes.size());
  return text;
}

}  // namespace nimbrel::platform
