#pragma once
// Strict Ed25519 verification (RFC 8032 over SHA-512) of a signature over a long message.
#include <cstdint>
#include <span>

namespace nimbrel {

// Whether `signature` (R, then S) is `key`'s signature over the concatenation of `message`'s
// pieces. Strict: an S that is not reduced, and an R or key that is not a point of the
// prime-order group (a small-order point among them), are refused, as libsodium refuses them.
bool verify_ed25519_strict(std::span<const uint8_t, 64> signature, std::span<const std::span<const uint8_t>> message,
                           std::span<const uint8_t, 32> key);

}  // namespace nimbrel
