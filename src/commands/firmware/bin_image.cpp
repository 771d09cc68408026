/*
 * Checks a fixed-size firmware image against its signature block and reads the versions it
 * carries. check_bin_image tests, in order, the size, the layout bounds, the magic, the format
 * version, a reserved run of zero bytes, the key id and the verifying key, and returns at the
 * first failure. Only then does it verify the Ed25519 signature. The layout and key come from
 * build settings, are built once and cached; compare_versions and format_bin_versions work on the
 * BinCheck it returns.
 */
#include "commands/firmware/bin_image.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <tuple>

#include "build_settings.h"
#include "lib/decimal_text.h"
#include "seal/ed25519_strict.h"

namespace nimbrel {

namespace {

static_assert(settings::firmware_block_magic.size() == 8, "the firmware block magic must be 8 bytes");
// Each subtraction follows a check that the offset lies inside the image, so the unsigned
// arithmetic cannot wrap.
static_assert(settings::firmware_block_offset <= kBinImageSize &&
                  kBinImageSize - settings::firmware_block_offset >= kBinHeaderSize &&
                  kBinImageSize - settings::firmware_block_offset - kBinHeaderSize >= settings::firmware_zero_run_length,
              "the firmware signature block must lie inside the image");
static_assert(settings::firmware_signature_offset <= kBinImageSize &&
                  kBinImageSize - settings::firmware_signature_offset >= kBinSignatureSize,
              "the firmware signature must lie inside the image");

// Little-endian: bytes 0x34, 0x12 at `at` give 0x1234. The caller must keep at + 1 inside the
// span.
uint16_t read_u16(std::span<const uint8_t> bytes, uint64_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Six bytes from `at`: three little-endian u16 values, as major, minor and patch.
BinVersion read_version(std::span<const uint8_t> bytes, uint64_t at) {
  return {read_u16(bytes, at), read_u16(bytes, at + 2), read_u16(bytes, at + 4)};
}

// Whether `length` bytes from `offset` lie inside an image of `size` bytes, without overflow.
bool fits(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && size - offset >= length; }

BinCheck failed(BinCheckFailure failure) { return {false, failure, {}, {}, 0}; }

// One part of the editor's version text: an optional '+', then decimal digits worth at most 65535.
std::optional<uint16_t> version_part(std::string_view part) {
  const auto value = parse_decimal(part, 0xFFFF);
  if (!value) return std::nullopt;
  return static_cast<uint16_t>(*value);
}

BinVersion parse_app_version(std::string_view text) {
  uint16_t parts[3];
  for (int i = 0; i < 3; ++i) {
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos && i < 2) return {};
    const auto value = version_part(text.substr(0, dot));
    if (!value) return {};
    parts[i] = *value;
    text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  }
  return {parts[0], parts[1], parts[2]};
}

std::string version_text(const BinVersion& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

}  // namespace

const BinSignatureLayout& bin_signature_layout() {
  static const BinSignatureLayout layout = [] {
    BinSignatureLayout built{settings::firmware_block_offset, settings::firmware_signature_offset,
                             settings::firmware_zero_run_length, {}};
    std::copy(settings::firmware_block_magic.begin(), settings::firmware_block_magic.end(), built.block_magic.begin());
    return built;
  }();
  return layout;
}

const BinVerifyingKey& bin_verifying_key() {
  // A key setting that is not 64 hex digits leaves the key all zeros, which is no valid public
  // key: every image then reads as unsigned rather than the program failing to start.
  static const BinVerifyingKey key = [] {
    // libsodium must be initialized before use; a repeated sodium_init returns 1 and changes
    // nothing.
    [[maybe_unused]] const int ready = sodium_init();
    BinVerifyingKey built{};
    const auto& hex = settings::firmware_public_key_hex;
    size_t length = 0;
    // Any of three conditions zeroes the key: a decode error, fewer bytes decoded than the key
    // holds, or hex text not exactly twice the key's length.
    if (sodium_hex2bin(built.data(), built.size(), hex.data(), hex.size(), nullptr, &length, nullptr) != 0 ||
        length != built.size() || hex.size() != 2 * built.size())
      built.fill(0);
    return built;
  }();
  return key;
}

BinCheck check_bin_image(std::span<const uint8_t> image) {
  return check_bin_image(image, bin_signature_layout(), bin_verifying_key());
}

BinCheck check_bin_image(std::span<const uint8_t> image, const BinSignatureLayout& layout, const BinVerifyingKey& key) {
  // The image size and the layout bounds both report wrong_size.
  if (image.size() != kBinImageSize) return failed(BinCheckFailure::wrong_size);
  const uint64_t block = layout.block_offset;
  // The layout is a parameter, so its bounds are checked again here; block + kBinHeaderSize cannot
  // overflow once the first fits holds.
  if (!fits(block, kBinHeaderSize, image.size()) || !fits(block + kBinHeaderSize, layout.zero_run_length, image.size()) ||
      !fits(layout.signature_offset, kBinSignatureSize, image.size()))
    return failed(BinCheckFailure::wrong_size);
  if (std::memcmp(image.data() + block, layout.block_magic.data(), layout.block_magic.size()) != 0)
    return failed(BinCheckFailure::wrong_magic);
  // As read here, the header holds 8 magic bytes, then little-endian u16 values: format version at
  // +8, key id at +10, image version at +12 and minimum editor version at +18.
  if (read_u16(image, block + 8) != 1) return failed(BinCheckFailure::wrong_format_version);
  const auto reserved = image.subspan(block + kBinHeaderSize, layout.zero_run_length);
  if (std::any_of(reserved.begin(), reserved.end(), [](uint8_t b) { return b != 0; }))
    return failed(BinCheckFailure::reserved_not_zero);
  const uint16_t key_id = read_u16(image, block + 10);
  if (key_id != 1) return failed(BinCheckFailure::wrong_key_id);
  // An unusable verifying key fails here, before any bytes are hashed.
  if (crypto_core_ed25519_is_valid_point(key.data()) != 1) return failed(BinCheckFailure::invalid_verifying_key);

  // The signature was made over the image with its own bytes zeroed; they are hashed as zeros
  // where they lie, rather than in a second 8 MiB copy.
  static constexpr std::array<uint8_t, kBinSignatureSize> kZeroed{};
  const auto signature = image.subspan(layout.signature_offset).first<kBinSignatureSize>();
  // Pieces in order: everything before the signature, a zero block of its size, then everything
  // after it. The last piece is empty when the signature ends the image.
  const std::span<const uint8_t> signed_bytes[] = {image.first(layout.signature_offset), kZeroed,
                                                   image.subspan(layout.signature_offset + kBinSignatureSize)};
  if (!verify_ed25519_strict(signature, signed_bytes, key)) return failed(BinCheckFailure::bad_signature);

  // wrong_size fills the failure field only as a placeholder; the leading true is what marks
  // success.
  return {true, BinCheckFailure::wrong_size, read_version(image, block + 12), read_version(image, block + 18), key_id};
}

VersionVerdict compare_versions(const BinVersion& bin_version, const BinVersion& min_app_version,
                                std::string_view app_version) {
  // An image whose version bytes are all zero counts as too old, whatever the editor's version.
  if (bin_version == BinVersion{}) return VersionVerdict::bin_too_old;
  // An unparsable editor version becomes 0.0.0, so "1.4" against a minimum of 1.0.0 gives
  // app_too_old.
  const BinVersion app = parse_app_version(app_version);
  const auto tuple = [](const BinVersion& v) { return std::tuple(v.major, v.minor, v.patch); };
  // Tuples compare field by field: 1.10.0 against a minimum of 1.9.5 is decided at the minor part,
  // 10 > 9, so it is usable.
  return tuple(app) < tuple(min_app_version) ? VersionVerdict::app_too_old : VersionVerdict::usable;
}

BinVersionTexts format_bin_versions(const BinCheck& check) {
  return {version_text(check.bin_version), version_text(check.min_app_version), check.key_id};
}

}  // namespace nimbrel
