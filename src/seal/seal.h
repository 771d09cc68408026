#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "lib/bytes.h"

namespace nimbrel {


// What a sealed blob is bound to: "project", "clip" or a sprite id (4 bytes, little-endian).
class SealPurpose {
 public:
  static SealPurpose project();
  static SealPurpose clip();
  static SealPurpose sprite(uint32_t id);
  std::span<const unsigned char> bytes() const { return {bytes_.data(), size_}; }

 private:
  std::array<unsigned char, 7> bytes_{};
  size_t size_ = 0;
};

// Magic (4 bytes), version byte 1, nonce (24), ciphertext, tag (16).
inline constexpr size_t kSealOverhead = 4 + 1 + 24 + 16;

// The magic, 0x01 and the purpose bytes: bound into every blob, never stored in it.
ByteVector seal_associated_data(const SealPurpose& purpose);

// Both operations fail without a description (none): callers word the failure themselves.
// seal fails only when the system random source fails or the plaintext is too long for the cipher.
std::optional<ByteVector> seal(std::span<const unsigned char> plaintext, const SealPurpose& purpose);
std::optional<ByteVector> open_sealed(std::span<const unsigned char> blob, const SealPurpose& purpose);

}  // namespace nimbrel
