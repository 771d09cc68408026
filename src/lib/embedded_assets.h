#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nimbrel {

// One file of the built front end, Brotli-compressed, keyed by its absolute URL path.
struct EmbeddedAsset {
  std::string_view path;
  const unsigned char* data;
  std::size_t size;
};

// Defined by the generated table that only the program links.
std::span<const EmbeddedAsset> embedded_assets();

// The decompressed bytes of the file at `path` ("/" means "/index.html"), or none.
std::optional<std::string> load_embedded_asset(std::span<const EmbeddedAsset> table, std::string_view path);

}  // namespace nimbrel
