#pragma once
#include <vector>

namespace nimbrel {

// Bytes held in memory: file contents, sealed blobs, decoded entries.
using ByteVector = std::vector<unsigned char>;

}  // namespace nimbrel
