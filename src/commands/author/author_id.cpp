/*
 * Turns a private author id of 32 lowercase hex characters into its public id. The 16 decoded
 * bytes go to derive_key with the author key context, the derived seed makes an Ed25519 key pair,
 * and the public key comes back as hex. Each secret buffer is zeroed once the next step has used
 * it.
 */
#include "commands/author/author_id.h"

#include <sodium.h>

#include <algorithm>
#include <array>

#include "build_settings.h"
#include "seal/key_derivation.h"

namespace nimbrel {

static_assert(settings::author_key_context.size() == 31, "the author key context must be 31 bytes");

bool is_author_secret(const std::string& text) {
  return text.size() == 32 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

CommandReply author_public_id(const std::string& secret_hex) {
  if (!is_author_secret(secret_hex)) return CommandReply::error(std::string(kBadAuthorSecret));
  std::array<unsigned char, 16> secret{};
  // is_author_secret has already admitted exactly 32 hex digits, so all 16 bytes are filled and
  // the result needs no check.
  sodium_hex2bin(secret.data(), secret.size(), secret_hex.data(), secret_hex.size(), nullptr, nullptr, nullptr);
  auto seed = derive_key(settings::author_key_context, secret);
  sodium_memzero(secret.data(), secret.size());

  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> signing_key{};
  crypto_sign_seed_keypair(public_key.data(), signing_key.data(), seed.data());
  sodium_memzero(seed.data(), seed.size());
  sodium_memzero(signing_key.data(), signing_key.size());

  std::array<char, crypto_sign_PUBLICKEYBYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), public_key.data(), public_key.size());
  // The size minus one drops the closing NUL that sodium_bin2hex writes, leaving 64 characters.
  return CommandReply::text(std::string(hex.data(), hex.size() - 1));
}

}  // namespace nimbrel
