/*
 * Computes the ZIP CRC-32 of a span through libdeflate, starting from zero.
 */
#include "zip/zip_crc.h"

#include <libdeflate.h>

namespace nimbrel {

uint32_t zip_crc32(std::span<const unsigned char> data) { return libdeflate_crc32(0, data.data(), data.size()); }

}  // namespace nimbrel
