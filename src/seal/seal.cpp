/*
 * Seals bytes into a self-describing blob and opens it again with XChaCha20-Poly1305 under one
 * process-wide key. The key is derived once, on first use, by BLAKE3 from the build's key material
 * and context. Each seal draws a fresh 24-byte nonce from getrandom. The blob stores the magic,
 * version byte and nonce ahead of the ciphertext and tag. The purpose is bound only through the
 * associated data, so a blob opened under another purpose fails its tag check.
 */
#include "seal/seal.h"

#include <sodium.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>

#include "build_settings.h"
#include "lib/posix_file.h"
#include "seal/key_derivation.h"

namespace nimbrel {
namespace {

constexpr unsigned char kVersion = 0x01;
// The header is 4 magic bytes, 1 version byte and a 24-byte nonce, 29 in all; the nonce starts at
// 5, right after the version byte.
constexpr size_t kMagicSize = 4, kNonceOffset = 5, kNonceSize = 24, kHeaderSize = 29, kTagSize = 16;
// 64 x (2^32 - 1): past this ChaCha20's block counter would wrap.
constexpr uint64_t kPlaintextLimit = 274'877'906'880ull;

static_assert(settings::seal_magic.size() == kMagicSize, "the seal magic must be 4 bytes");
static_assert(settings::seal_key_context.size() == 32, "the seal key context must be 32 bytes");
static_assert(settings::seal_key_material_hex.size() == 64, "the seal key material must be 32 bytes of hex");

const unsigned char* seal_magic() { return reinterpret_cast<const unsigned char*>(settings::seal_magic.data()); }

const unsigned char* seal_key() {
  // The key stays in static storage for the whole process; call_once makes concurrent first
  // callers wait for the one derivation.
  static std::array<unsigned char, 32> key;
  static std::once_flag once;
  std::call_once(once, [] {
    // Lets libsodium pick the fastest cipher code for this processor.
    [[maybe_unused]] const int ready = sodium_init();
    std::array<unsigned char, 32> material{};
    sodium_hex2bin(material.data(), material.size(), settings::seal_key_material_hex.data(),
                   settings::seal_key_material_hex.size(), nullptr, nullptr, nullptr);
    key = derive_key(settings::seal_key_context, material);
    // The decoded material is wiped once the key is derived, so only the derived key remains.
    sodium_memzero(material.data(), material.size());
  });
  return key.data();
}

// libsodium's own random source ends the process when the system source fails; sealing must
// fail instead, so the nonce comes straight from getrandom.
bool draw_nonce(unsigned char* nonce) {
  size_t got = 0;
  // getrandom may return fewer bytes than asked, so the loop continues until all 24 are filled; a
  // zero or negative result fails the seal.
  while (got < kNonceSize) {
    const ssize_t n = retry_on_eintr([&] { return ::getrandom(nonce + got, kNonceSize - got, 0); });
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

SealPurpose SealPurpose::project() {
  SealPurpose p;
  std::memcpy(p.bytes_.data(), "project", 7);
  p.size_ = 7;
  return p;
}

SealPurpose SealPurpose::clip() {
  SealPurpose p;
  std::memcpy(p.bytes_.data(), "clip", 4);
  p.size_ = 4;
  return p;
}

SealPurpose SealPurpose::sprite(uint32_t id) {
  SealPurpose p;
  // The id's bytes in little-endian order, e.g. id 0x01020304 gives 04 03 02 01.
  for (size_t i = 0; i < 4; ++i) p.bytes_[i] = static_cast<unsigned char>(id >> (8 * i));
  p.size_ = 4;
  return p;
}

ByteVector seal_associated_data(const SealPurpose& purpose) {
  // E.g. the project purpose gives 4 + 1 + 7 = 12 bytes of associated data.
  ByteVector ad(seal_magic(), seal_magic() + kMagicSize);
  ad.push_back(kVersion);
  ad.insert(ad.end(), purpose.bytes().begin(), purpose.bytes().end());
  return ad;
}

std::optional<ByteVector> seal(std::span<const unsigned char> plaintext, const SealPurpose& purpose) {
  const unsigned char* key = seal_key();
  unsigned char nonce[kNonceSize];
  if (!draw_nonce(nonce)) return std::nullopt;
  const ByteVector ad = seal_associated_data(purpose);
  if (plaintext.size() >= kPlaintextLimit) return std::nullopt;

  // The blob is the plaintext plus 45 bytes, e.g. 100 bytes of plaintext give 145, with the
  // ciphertext at offset 29 and the tag in the last 16.
  ByteVector blob(kSealOverhead + plaintext.size());
  std::memcpy(blob.data(), seal_magic(), kMagicSize);
  blob[kMagicSize] = kVersion;
  std::memcpy(blob.data() + kNonceOffset, nonce, kNonceSize);
  // Ciphertext and tag are written in place, in the order the blob keeps them.
  crypto_aead_xchacha20poly1305_ietf_encrypt(blob.data() + kHeaderSize, nullptr, plaintext.data(), plaintext.size(),
                                             ad.data(), ad.size(), nullptr, nonce, key);
  return blob;
}

std::optional<ByteVector> open_sealed(std::span<const unsigned char> blob, const SealPurpose& purpose) {
  if (blob.size() < kHeaderSize) return std::nullopt;
  if (std::memcmp(blob.data(), seal_magic(), kMagicSize) != 0) return std::nullopt;
  if (blob[kMagicSize] != kVersion) return std::nullopt;
  const unsigned char* nonce = blob.data() + kNonceOffset;
  const ByteVector ad = seal_associated_data(purpose);
  // A blob of 29 to 44 bytes passes the header checks but has no room for a tag, so it is refused
  // here; an empty plaintext seals to exactly 45 bytes.
  if (blob.size() < kSealOverhead) return std::nullopt;
  const size_t ciphertext_size = blob.size() - kSealOverhead;
  if (ciphertext_size >= kPlaintextLimit) return std::nullopt;

  ByteVector plaintext(ciphertext_size);
  // libsodium checks the tag in constant time before it decrypts anything.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(plaintext.data(), nullptr, nullptr, blob.data() + kHeaderSize,
                                                 ciphertext_size + kTagSize, ad.data(), ad.size(), nonce,
                                                 seal_key()) != 0)
    return std::nullopt;
  return plaintext;
}

}  // namespace nimbrel
