#pragma once
#include <array>
#include <span>
#include <string_view>

namespace nimbrel {

// BLAKE3 in its key-derivation mode: 32 bytes from a context text and key material.
std::array<unsigned char, 32> derive_key(std::string_view context, std::span<const unsigned char> material);

}  // namespace nimbrel
