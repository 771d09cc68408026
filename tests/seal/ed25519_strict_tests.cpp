// Strict Ed25519 verification against libsodium's own, on genuine signatures and on signatures
// built to pass the verification equation while breaking one of the strict rules.
#include <sodium.h>

#include <array>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "seal/ed25519_strict.h"

namespace nimbrel {
namespace {

using Signature = std::array<uint8_t, 64>;
using Key = std::array<uint8_t, 32>;

// Views the characters of text as bytes without copying them, so the span is valid only while
// text's storage lives.
std::span<const uint8_t> bytes_of(std::string_view text) { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }

constexpr std::string_view kMessage = "eight mebibytes of firmware, in short";

// Signer holds one fixed key pair made from a seed of all sevens, so every case signs and forges
// under the same key.
struct Signer {
  Key public_key{};
  std::array<uint8_t, 32> secret_scalar{};  // a, reduced

  Signer() {
    std::array<uint8_t, 32> seed{};
    seed.fill(7);
    std::array<uint8_t, 64> secret_key{}, expanded{}, wide{};
    crypto_sign_seed_keypair(public_key.data(), secret_key.data(), seed.data());
    // Recomputes the Ed25519 secret scalar the way key generation does: SHA-512 of the seed, then
    // clamping of the low half by clearing the three low bits and the top bit and setting bit 254.
    crypto_hash_sha512(expanded.data(), seed.data(), seed.size());
    expanded[0] &= 248, expanded[31] &= 127, expanded[31] |= 64;
    // Only the 32 clamped bytes go into a 64-byte buffer whose upper half stays zero, because
    // scalar_reduce takes 64 bytes of input; the result is a mod L, as scalar_mul in with_r needs.
    std::copy_n(expanded.begin(), 32, wide.begin());
    crypto_core_ed25519_scalar_reduce(secret_scalar.data(), wide.data());
  }

  // Rebuilds the secret key from the same seed instead of storing it, so the result is an ordinary
  // libsodium signature.
  Signature sign(std::string_view message) const {
    std::array<uint8_t, 32> seed{};
    seed.fill(7);
    Key unused{};
    std::array<uint8_t, 64> secret_key{};
    crypto_sign_seed_keypair(unused.data(), secret_key.data(), seed.data());
    Signature signature{};
    crypto_sign_detached(signature.data(), nullptr, bytes_of(message).data(), message.size(), secret_key.data());
    return signature;
  }

  // R with S = h·a. For R the identity this satisfies [S]B = R + [h]A; for R = [r]B it does once
  // r is added to S.
  Signature with_r(const std::array<uint8_t, 32>& r, std::string_view message) const {
    // h is SHA-512 over R, the public key and the message, reduced mod L, which is the same
    // challenge a verifier computes; choosing S then decides whether [S]B = R + [h]A holds.
    crypto_hash_sha512_state state;
    crypto_hash_sha512_init(&state);
    crypto_hash_sha512_update(&state, r.data(), r.size());
    crypto_hash_sha512_update(&state, public_key.data(), public_key.size());
    crypto_hash_sha512_update(&state, bytes_of(message).data(), message.size());
    std::array<uint8_t, 64> digest{};
    crypto_hash_sha512_final(&state, digest.data());
    std::array<uint8_t, 32> h{};
    crypto_core_ed25519_scalar_reduce(h.data(), digest.data());
    Signature signature{};
    std::copy(r.begin(), r.end(), signature.begin());
    crypto_core_ed25519_scalar_mul(signature.data() + 32, h.data(), secret_scalar.data());
    return signature;
  }
};

// Hands the message to our verifier as a single piece, so its verdict compares directly with
// libsodiums below.
bool ours(const Signature& signature, std::string_view message, const Key& key) {
  const std::span<const uint8_t> pieces[] = {bytes_of(message)};
  return verify_ed25519_strict(signature, pieces, key);
}

// crypto_sign_verify_detached returns 0 only when it accepts the signature.
bool libsodiums(const Signature& signature, std::string_view message, const Key& key) {
  return crypto_sign_verify_detached(signature.data(), bytes_of(message).data(), message.size(), key.data()) == 0;
}

TEST(Ed25519Strict, GenuineSignatureVerifiesWhateverPiecesTheMessageComesIn) {
  const Signer signer;
  const Signature signature = signer.sign(kMessage);
  const auto whole = bytes_of(kMessage);
  // The splits include an empty middle piece and uneven cuts, and the verifier has to hash their
  // concatenation, so all three amount to the whole message.
  const std::vector<std::vector<std::span<const uint8_t>>> splits = {
      {whole},
      {whole.first(5), {}, whole.subspan(5)},
      {whole.first(1), whole.subspan(1, 30), whole.subspan(31)},
  };
  for (const auto& pieces : splits) EXPECT_TRUE(verify_ed25519_strict(signature, pieces, signer.public_key));
  // Dropping the last byte changes the message that is hashed, so the same signature has to fail.
  const std::span<const uint8_t> short_by_one[] = {whole.first(whole.size() - 1)};
  EXPECT_FALSE(verify_ed25519_strict(signature, short_by_one, signer.public_key));
}

// One refusal case: the label printed on failure, plus the signature, message and key handed to
// both verifiers.
struct Forgery {
  const char* what;
  Signature signature;
  std::string_view message;
  Key key;
};

// Every case is refused, by libsodium and by us alike.
TEST(Ed25519Strict, RefusesWhatLibsodiumRefuses) {
  const Signer signer;
  const Signature genuine = signer.sign(kMessage);
  Signature unreduced = genuine;  // S + L: the equation still holds
  const uint8_t order[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10};
  // Adds the order to S byte by byte, little-endian with carry; S is below L and L is below 2^253,
  // so S + L still fits in 32 bytes and the final carry is zero.
  unsigned carry = 0;
  for (size_t i = 0; i < 32; ++i) {
    const unsigned sum = unreduced[32 + i] + order[i] + carry;
    unreduced[32 + i] = uint8_t(sum), carry = sum >> 8;
  }
  std::array<uint8_t, 32> identity{}, identity_unreduced{}, order_two{};
  identity[0] = 1;                        // y = 1
  identity_unreduced.fill(0xFF);          // y = p + 1, the identity again
  identity_unreduced[0] = 0xEE, identity_unreduced[31] = 0x7F;
  order_two.fill(0xFF);                   // y = -1
  order_two[0] = 0xEC, order_two[31] = 0x7F;
  // This key is encoded the same way as identity above, y = 1, a point of small order.
  Key small_order_key{};
  small_order_key[0] = 1;
  Key other_key{};
  std::array<uint8_t, 64> other_secret{};
  // A fresh random key pair: the genuine signature was made under a different key, so it must not
  // verify under this one.
  crypto_sign_keypair(other_key.data(), other_secret.data());

  std::vector<Forgery> cases = {
      {"another message", genuine, "eight mebibytes of firmware, in shorT", signer.public_key},
      {"another key", genuine, kMessage, other_key},
      {"S not reduced", unreduced, kMessage, signer.public_key},
      {"R the identity, the equation holding", signer.with_r(identity, kMessage), kMessage, signer.public_key},
      {"R the identity written unreduced", signer.with_r(identity_unreduced, kMessage), kMessage, signer.public_key},
      {"R of order two", signer.with_r(order_two, kMessage), kMessage, signer.public_key},
      {"key of small order", genuine, kMessage, small_order_key},
  };
  // Flips every seventh bit across the 512 bits of the signature, 74 cases that reach both the R
  // half and the S half.
  for (size_t bit = 0; bit < 512; bit += 7) {
    Signature flipped = genuine;
    // bit / 8 picks the byte and bit % 8 the bit within it; for bit 21, byte 2 is flipped with
    // mask 1 << 5.
    flipped[bit / 8] ^= uint8_t(1 << bit % 8);
    cases.push_back({"one signature bit flipped", flipped, kMessage, signer.public_key});
  }
  for (const auto& c : cases) {
    EXPECT_FALSE(libsodiums(c.signature, c.message, c.key)) << c.what;
    EXPECT_FALSE(ours(c.signature, c.message, c.key)) << c.what;
  }
  // The forging itself is sound: with a proper R from the secret scalar it verifies on both.
  std::array<uint8_t, 32> nonce{}, r{};
  // The nonce is the scalar 3, little-endian; the noclamp multiply uses it exactly as given, so r
  // is [3]B.
  nonce[0] = 3;
  crypto_scalarmult_ed25519_base_noclamp(r.data(), nonce.data());
  Signature made = signer.with_r(r, kMessage);
  // Adding the nonce makes S = h·a + 3 mod L, which with R = [3]B satisfies [S]B = R + [h]A
  // exactly as a real signer would.
  crypto_core_ed25519_scalar_add(made.data() + 32, made.data() + 32, nonce.data());
  EXPECT_TRUE(libsodiums(made, kMessage, signer.public_key));
  EXPECT_TRUE(ours(made, kMessage, signer.public_key));
}

}  // namespace
}  // namespace nimbrel
