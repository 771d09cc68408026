/*
 * Finds a compressed front-end file by path and streams it through a Brotli decoder in 64 KiB
 * chunks. It returns the whole text, or none for an unknown path, a decoder that cannot be
 * created, or damaged data.
 */
#include "lib/embedded_assets.h"

#include <brotli/decode.h>

#include <algorithm>

namespace nimbrel {

std::optional<std::string> load_embedded_asset(std::span<const EmbeddedAsset> table, std::string_view path) {
  if (path.empty() || path == "/") path = "/index.html";
  const auto it = std::find_if(table.begin(), table.end(), [&](const EmbeddedAsset& a) { return a.path == path; });
  if (it == table.end()) return std::nullopt;

  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::string out;
  size_t available_in = it->size;
  const uint8_t* next_in = it->data;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // The decoder reports NEEDS_MORE_OUTPUT only after it has filled a chunk. Truncated input ends
  // the loop with NEEDS_MORE_INPUT and so yields none.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    uint8_t chunk[65536];
    size_t available_out = sizeof chunk;
    uint8_t* next_out = chunk;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    // Whatever the call wrote is kept, even on the last call, which usually fills only part of the
    // chunk.
    out.append(reinterpret_cast<char*>(chunk), sizeof chunk - available_out);
  }
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

}  // namespace nimbrel
