#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lib/result.h"

namespace nimbrel {

// The compression methods a project reader accepts.
bool is_readable_method(uint16_t method);

// Decompresses one entry's data by its method into `out`, in a stream: the output grows only as
// the data decodes and never past `cap`. `lzma_eos_flag` is general-purpose flag bit 1, which for
// LZMA entries says that the stream ends with a marker. 
Result<void> decode_entry(uint16_t method, bool lzma_eos_flag, std::span<const unsigned char> in,
                                        uint64_t declared_size, uint64_t cap, std::vector<unsigned char>& out);

// Raw Deflate (no zlib or gzip wrapper) at level 6 of one piece of a longer input, so that the
// pieces can be compressed side by side: `before` is the input ahead of the piece (its last 32 KiB
// serve as the dictionary), and every piece but the `last` ends on a byte boundary without ending
// the stream. The pieces' outputs joined in order are one raw Deflate stream of the whole input.
Result<void> deflate_raw_piece(std::span<const unsigned char> before, std::span<const unsigned char> piece, bool last,
                               std::vector<unsigned char>& out);
// Raw Deflate back to the bytes, at most `cap` of them.
Result<void> inflate_raw(std::span<const unsigned char> in, uint64_t cap, std::vector<unsigned char>& out);

}  // namespace nimbrel
