#pragma once
// What makes a firmware image genuine: its size, its signature block and the Ed25519 signature
// over the whole image, and whether its version data allows this editor to use it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace nimbrel {

inline constexpr size_t kBinImageSize = 0x800000;  // 8 MiB
inline constexpr size_t kBinHeaderSize = 24;
inline constexpr size_t kBinSignatureSize = 64;

// Where the signature block and the signature lie, and what marks the block.
struct BinSignatureLayout {
  uint64_t block_offset = 0;
  uint64_t signature_offset = 0;
  uint64_t zero_run_length = 0;
  std::array<uint8_t, 8> block_magic{};
};

using BinVerifyingKey = std::array<uint8_t, 32>;

// The layout and verifying key of this build, built once at first use.
const BinSignatureLayout& bin_signature_layout();
const BinVerifyingKey& bin_verifying_key();

struct BinVersion {
  uint16_t major = 0;
  uint16_t minor = 0;
  uint16_t patch = 0;
  bool operator==(const BinVersion&) const = default;
};

enum class BinCheckFailure : uint8_t {
  wrong_size = 0,
  wrong_magic = 1,
  wrong_format_version = 2,
  wrong_key_id = 3,
  invalid_verifying_key = 4,
  reserved_not_zero = 5,
  bad_signature = 6,
};

struct BinCheck {
  bool ok = false;
  BinCheckFailure failure = BinCheckFailure::wrong_size;  // meaningful only when not ok
  BinVersion bin_version;
  BinVersion min_app_version;
  uint16_t key_id = 0;
};

// Checks an image against this build's layout and verifying key.
BinCheck check_bin_image(std::span<const uint8_t> image);
// The same against any layout and key.
BinCheck check_bin_image(std::span<const uint8_t> image, const BinSignatureLayout& layout, const BinVerifyingKey& key);

enum class VersionVerdict : uint8_t { usable = 0, bin_too_old = 1, app_too_old = 2 };

// Whether an image of these versions may be used by an editor of version `app_version`; an
// editor version that is not "major.minor.patch" counts as 0.0.0.
VersionVerdict compare_versions(const BinVersion& bin_version, const BinVersion& min_app_version,
                                std::string_view app_version);

struct BinVersionTexts {
  std::string bin_version;
  std::string min_app_version;
  uint16_t key_id = 0;
};

// "major.minor.patch" for both versions of a successful check.
BinVersionTexts format_bin_versions(const BinCheck& check);

}  // namespace nimbrel
