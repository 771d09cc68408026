#include "seal/ed25519_strict.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <array>
#include <memory>

namespace nimbrel {

namespace {

// The order L of the prime-order group, little-endian.
constexpr std::array<uint8_t, 32> kGroupOrder = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                                 0xa2, 0xde, 0xf9, 0xde, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};

bool is_reduced(std::span<const uint8_t, 32> scalar) {
  for (size_t i = scalar.size(); i-- > 0;)
    if (scalar[i] != kGroupOrder[i]) return scalar[i] < kGroupOrder[i];
  return false;
}

// SHA-512 of R, the key and the message. libcrypto's assembly hashes about twice as fast as
// libsodium's portable code, and a firmware image is 8 MiB.
bool challenge_digest(std::span<const uint8_t, 32> r, std::span<const uint8_t, 32> key,
                      std::span<const std::span<const uint8_t>> message, std::array<uint8_t, 64>& digest) {
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha512(), nullptr) != 1) return false;
  if (EVP_DigestUpdate(context.get(), r.data(), r.size()) != 1 ||
      EVP_DigestUpdate(context.get(), key.data(), key.size()) != 1)
    return false;
  for (const auto piece : message)
    if (EVP_DigestUpdate(context.get(), piece.data(), piece.size()) != 1) return false;
  unsigned int length = 0;
  return EVP_DigestFinal_ex(context.get(), digest.data(), &length) == 1 && length == digest.size();
}

}  // namespace

bool verify_ed25519_strict(std::span<const uint8_t, 64> signature, std::span<const std::span<const uint8_t>> message,
                           std::span<const uint8_t, 32> key) {
  const auto r = signature.first<32>();
  const auto s = signature.last<32>();
  // An R that passes the equation below with a prime-order key is always in the prime-order
  // group, so asking that of R up front refuses exactly what libsodium's small-order test does.
  if (!is_reduced(s) || crypto_core_ed25519_is_valid_point(r.data()) != 1 ||
      crypto_core_ed25519_is_valid_point(key.data()) != 1)
    return false;
  std::array<uint8_t, 64> digest{};
  if (!challenge_digest(r, key, message, digest)) return false;
  std::array<uint8_t, 32> h{};
  crypto_core_ed25519_scalar_reduce(h.data(), digest.data());

  // [S]B = R + [h]A, compared as canonical encodings. S or h of 0 (never so in a real signature)
  // fail the multiplications, which refuse a result at infinity.
  std::array<uint8_t, 32> s_b{}, h_a{}, r_plus_h_a{};
  if (crypto_scalarmult_ed25519_base_noclamp(s_b.data(), s.data()) != 0 ||
      crypto_scalarmult_ed25519_noclamp(h_a.data(), h.data(), key.data()) != 0 ||
      crypto_core_ed25519_add(r_plus_h_a.data(), r.data(), h_a.data()) != 0)
    return false;
  return sodium_memcmp(s_b.data(), r_plus_h_a.data(), s_b.size()) == 0;
}

}  // namespace nimbrel
