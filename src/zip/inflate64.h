#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lib/result.h"

namespace nimbrel {

// Decodes a raw Deflate64 stream (the 64 KiB-window variant of Deflate that no system library
// reads) into `out`, failing once the output would pass `cap` bytes. 
Result<void> inflate64(std::span<const unsigned char> in, std::vector<unsigned char>& out, uint64_t cap);

}  // namespace nimbrel
