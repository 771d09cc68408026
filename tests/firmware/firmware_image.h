#pragma once
// Firmware images built by the tests: 8 MiB of patterned bytes, a signature block, an optional
// sprite pack, signed with the test key whose seed lives in tests/firmware/data/test-key.json.
#include <sodium.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "build_settings.h"
#include "commands/firmware/bin_image.h"
#include "support/temp_folder.h"

namespace firmware_test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using nimbrel::BinVersion;

inline nlohmann::json test_key() {
  std::ifstream in(NIMBREL_SOURCE_DIR "/tests/firmware/data/test-key.json");
  return nlohmann::json::parse(in);
}

inline std::array<uint8_t, 32> from_hex32(const std::string& hex) {
  std::array<uint8_t, 32> out{};
  size_t length = 0;
  if (sodium_hex2bin(out.data(), out.size(), hex.data(), hex.size(), nullptr, &length, nullptr) != 0 || length != 32)
    throw std::runtime_error("not 32 bytes of hex: " + hex);
  return out;
}

inline nimbrel::BinVerifyingKey test_public_key() { return from_hex32(test_key()["publicKeyHex"]); }

inline void put_u16(Bytes& image, size_t at, uint16_t v) {
  image[at] = uint8_t(v);
  image[at + 1] = uint8_t(v >> 8);
}

inline void put_u32(Bytes& image, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) image[at + i] = uint8_t(v >> (8 * i));
}

struct BlockFields {
  BinVersion bin_version{1, 0, 0};
  BinVersion min_app_version{0, 1, 1};
  uint16_t format_version = 1;
  uint16_t key_id = 1;
};

constexpr size_t kBlock = nimbrel::settings::firmware_block_offset;
constexpr size_t kSignature = nimbrel::settings::firmware_signature_offset;
constexpr size_t kZeroRun = nimbrel::settings::firmware_zero_run_length;

// An unsigned image: patterned bytes everywhere (so a changed byte matters), the signature block
// of this build's layout with `fields`, its reserved run zero.
inline Bytes unsigned_image(const BlockFields& fields = {}) {
  Bytes image(nimbrel::kBinImageSize);
  uint32_t x = 0x12345678;
  for (auto& b : image) {
    x = x * 1664525 + 1013904223;
    b = uint8_t(x >> 24);
  }
  const auto& magic = nimbrel::settings::firmware_block_magic;
  std::copy(magic.begin(), magic.end(), image.begin() + kBlock);
  put_u16(image, kBlock + 8, fields.format_version);
  put_u16(image, kBlock + 10, fields.key_id);
  const BinVersion* versions[] = {&fields.bin_version, &fields.min_app_version};
  for (int v = 0; v < 2; ++v) {
    put_u16(image, kBlock + 12 + 6 * v, versions[v]->major);
    put_u16(image, kBlock + 14 + 6 * v, versions[v]->minor);
    put_u16(image, kBlock + 16 + 6 * v, versions[v]->patch);
  }
  std::fill_n(image.begin() + kBlock + 24, kZeroRun, uint8_t{0});
  return image;
}

// Signs the image as it stands with the test seed: the signature covers the image with the
// signature's own bytes as they are at this moment (zero them first for a genuine image).
inline void sign_as_is(Bytes& image) {
  const auto seed = from_hex32(test_key()["seedHex"]);
  std::array<uint8_t, 32> public_key{};
  std::array<uint8_t, 64> secret_key{};
  crypto_sign_seed_keypair(public_key.data(), secret_key.data(), seed.data());
  std::array<uint8_t, 64> signature{};
  crypto_sign_detached(signature.data(), nullptr, image.data(), image.size(), secret_key.data());
  sodium_memzero(secret_key.data(), secret_key.size());
  std::copy(signature.begin(), signature.end(), image.begin() + kSignature);
}

inline Bytes& sign(Bytes& image) {
  std::fill_n(image.begin() + kSignature, 64, uint8_t{0});
  sign_as_is(image);
  return image;
}

inline Bytes genuine_image(const BlockFields& fields = {}) {
  Bytes image = unsigned_image(fields);
  return sign(image);
}

inline void write_bytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A temporary folder that also writes firmware files into itself.
struct TempFolder : test_support::TempFolder {
  TempFolder() : test_support::TempFolder("nimbrel-firmware") {}
  fs::path write(const std::string& name, const Bytes& bytes) const {
    write_bytes(path() / name, bytes);
    return path() / name;
  }
};

}  // namespace firmware_test
