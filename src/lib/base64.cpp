/*
 * Encodes bytes as standard padded base64 and decodes only its canonical form. A 256-entry table,
 * built at compile time, maps each byte to its 6-bit value or to -1. The decoder checks characters
 * first, then the length, then the padding count, before it assembles 24-bit groups and finally
 * rejects nonzero leftover bits. Each failure names the offending character, printable as is or
 * otherwise as a hex byte.
 */
#include "lib/base64.h"

#include <array>
#include <cstdint>

namespace nimbrel {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kNotBase64 = -1;

// Bytes are indexed as unsigned so that chars above 0x7F are not negative; every byte outside the
// 64-letter alphabet, '=' included, keeps the value -1.
constexpr std::array<int8_t, 256> make_values() {
  std::array<int8_t, 256> values{};
  values.fill(kNotBase64);
  for (size_t i = 0; i < kAlphabet.size(); ++i) values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return values;
}
constexpr auto kValues = make_values();

std::string shown(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7F) return std::string("'") + c + "'";
  static constexpr char kHex[] = "0123456789abcdef";
  return std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 0xF];
}

Failure invalid_character(std::string_view text, size_t offset) {
  return Failure{"invalid character " + shown(text[offset]) + " at offset " + std::to_string(offset)};
}

}  // namespace

std::string encode_base64(std::span<const unsigned char> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Each full group of three bytes gives four characters, 6 bits at a time from the top:
  // 'M','a','n' is 0x4D616E, which gives "TWFu".
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(group >> shift) & 0x3F];
  }
  const size_t rest = bytes.size() - i;
  if (rest == 0) return out;
  // Missing low bytes count as zero: one leftover byte gives two characters and "==", two bytes
  // give three characters and "=".
  uint32_t group = uint32_t{bytes[i]} << 16;
  if (rest == 2) group |= uint32_t{bytes[i + 1]} << 8;
  out += kAlphabet[(group >> 18) & 0x3F];
  out += kAlphabet[(group >> 12) & 0x3F];
  out += rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
  out += '=';
  return out;
}

Result<ByteVector> decode_base64_strict(std::string_view text) {
  // Characters are judged before the length, so a stray line break is named where it stands.
  size_t padding = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=') {
      ++padding;
      continue;
    }
    // A non-'=' character after any '=' fails here, so padding can only end the text; an empty
    // text passes every check and decodes to no bytes.
    if (kValues[static_cast<unsigned char>(text[i])] == kNotBase64 || padding > 0) return invalid_character(text, i);
  }
  if (text.size() % 4 != 0) return Failure{"invalid length " + std::to_string(text.size())};
  if (padding > 2) return Failure{"invalid padding"};

  ByteVector out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    uint32_t group = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // '=' contributes zero bits so the group stays aligned at 24 bits; the pushes below then
      // drop the bytes that fall under padding.
      group = (group << 6) | (c == '=' ? 0u : static_cast<uint32_t>(kValues[static_cast<unsigned char>(c)]));
    }
    out.push_back(static_cast<unsigned char>(group >> 16));
    if (text[i + 2] != '=') out.push_back(static_cast<unsigned char>(group >> 8));
    if (text[i + 3] != '=') out.push_back(static_cast<unsigned char>(group));
  }
  // Data bits left over in the last character must be zero, or two texts would mean one blob.
  if (padding > 0) {
    // Index of the last data character. "QQ==" decodes to 'A' because 'Q' is 16, whose low four
    // bits are clear; "QR==" (17) is refused.
    const size_t last = text.size() - padding - 1;
    const auto value = static_cast<uint32_t>(kValues[static_cast<unsigned char>(text[last])]);
    const uint32_t unused_mask = padding == 1 ? 0x3 : 0xF;
    if (value & unused_mask) return Failure{"invalid last character " + shown(text[last]) + " at offset " + std::to_string(last)};
  }
  return out;
}

}  // namespace nimbrel
