#pragma once
#include <cstdint>
#include <span>

namespace nimbrel {

// The CRC-32 that ZIP headers carry (the same value as zlib's crc32). Several times faster than
// zlib's on large data, which matters when every byte of a project passes through it.
uint32_t zip_crc32(std::span<const unsigned char> data);

}  // namespace nimbrel
