#include "seal/key_derivation.h"

#include <blake3.h>
#include <sodium.h>

namespace nimbrel {

std::array<unsigned char, 32> derive_key(std::string_view context, std::span<const unsigned char> material) {
  blake3_hasher hasher;
  blake3_hasher_init_derive_key_raw(&hasher, context.data(), context.size());
  blake3_hasher_update(&hasher, material.data(), material.size());
  std::array<unsigned char, 32> key{};
  blake3_hasher_finalize(&hasher, key.data(), key.size());
  // The hasher's chaining state is as good as the key.
  sodium_memzero(&hasher, sizeof hasher);
  return key;
}

}  // namespace nimbrel
