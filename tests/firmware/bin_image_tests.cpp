// The image check against real images signed with the test key, and the version comparison.
#include <gtest/gtest.h>

#include <functional>

#include "firmware_image.h"

namespace nimbrel {
namespace {

using namespace firmware_test;

// With any other verifying key, every genuine-image test below would fail on the signature.
TEST(BinImage, TestBuildVerifiesAgainstTheTestKey) {
  ASSERT_EQ(bin_verifying_key(), test_public_key()) << "configure the build with -DNIMBREL_TEST_BUILD=ON";
}

TEST(BinImage, GenuineImageYieldsItsVersionData) {
  // genuine_image takes the image's version and the minimum editor version; 65535 checks that a
  // large component survives the round trip and formats in full.
  const Bytes image = genuine_image({{1, 10, 0}, {0, 2, 65535}});
  const BinCheck check = check_bin_image(image);
  ASSERT_TRUE(check.ok) << int(check.failure);
  EXPECT_EQ(check.bin_version, (BinVersion{1, 10, 0}));
  EXPECT_EQ(check.min_app_version, (BinVersion{0, 2, 65535}));
  // Key id 1 is the one the check accepts, as the "key id 2" case shows.
  EXPECT_EQ(check.key_id, 1);
  const auto texts = format_bin_versions(check);
  EXPECT_EQ(texts.bin_version, "1.10.0");
  EXPECT_EQ(texts.min_app_version, "0.2.65535");
}

struct Tampering {
  const char* what;
  std::function<void(Bytes&)> change;
  BinCheckFailure failure;
};

// Each case changes a genuine image; whatever is checked before the signature is re-signed, so
// the check itself, not the signature, must refuse it.
TEST(BinImage, EachTamperingGivesItsFailure) {
  // The first five changes are not re-signed, so only the signature can catch them, including
  // bytes after the signature. The size cases fail before anything else. Every later change calls
  // sign(b), so the check of that field must be what refuses it. Relative to kBlock, the magic
  // covers bytes 0 through 7, the format version is at 8, the key id at 10, a version at 12, and
  // the reserved run starts at 24 for kZeroRun bytes.
  const Tampering cases[] = {
      {"first byte flipped", [](Bytes& b) { b[0] ^= 1; }, BinCheckFailure::bad_signature},
      {"byte before the signature", [](Bytes& b) { b[kSignature - 1] ^= 0x80; }, BinCheckFailure::bad_signature},
      {"last byte behind the signature", [](Bytes& b) { b.back() ^= 1; }, BinCheckFailure::bad_signature},
      {"version changed after signing", [](Bytes& b) { b[kBlock + 12] ^= 1; }, BinCheckFailure::bad_signature},
      {"signature byte flipped", [](Bytes& b) { b[kSignature + 10] ^= 1; }, BinCheckFailure::bad_signature},
      {"one byte short", [](Bytes& b) { b.pop_back(); }, BinCheckFailure::wrong_size},
      {"one byte long", [](Bytes& b) { b.push_back(0); }, BinCheckFailure::wrong_size},
      {"empty", [](Bytes& b) { b.clear(); }, BinCheckFailure::wrong_size},
      {"wrong magic", [](Bytes& b) { b[kBlock + 7] = 'X'; sign(b); }, BinCheckFailure::wrong_magic},
      {"format version 2", [](Bytes& b) { put_u16(b, kBlock + 8, 2); sign(b); }, BinCheckFailure::wrong_format_version},
      {"key id 2", [](Bytes& b) { put_u16(b, kBlock + 10, 2); sign(b); }, BinCheckFailure::wrong_key_id},
      {"first reserved byte 1", [](Bytes& b) { b[kBlock + 24] = 1; sign(b); }, BinCheckFailure::reserved_not_zero},
      {"last reserved byte 1", [](Bytes& b) { b[kBlock + 24 + kZeroRun - 1] = 1; sign(b); }, BinCheckFailure::reserved_not_zero},
      // The magic is checked before the format version, the reserved run before the key id.
      {"magic and format wrong", [](Bytes& b) { b[kBlock] = 0; put_u16(b, kBlock + 8, 0); sign(b); }, BinCheckFailure::wrong_magic},
      {"reserved and key id wrong", [](Bytes& b) { b[kBlock + 30] = 9; put_u16(b, kBlock + 10, 0); sign(b); }, BinCheckFailure::reserved_not_zero},
  };
  // Each case changes its own copy of the same genuine image.
  const Bytes genuine = genuine_image();
  for (const auto& c : cases) {
    Bytes image = genuine;
    c.change(image);
    const BinCheck check = check_bin_image(image);
    EXPECT_FALSE(check.ok) << c.what;
    EXPECT_EQ(check.failure, c.failure) << c.what;
  }
}

// The junk in the signature slot makes sign_as_is sign different bytes from those the check
// verifies over, so verification fails; sign then produces the signature that verifies.
TEST(BinImage, SignatureCoversTheImageWithItsOwnBytesZeroed) {
  Bytes image = unsigned_image();
  std::fill_n(image.begin() + kSignature, 64, uint8_t{0xAB});
  sign_as_is(image);  // over the image with junk where the signature goes
  EXPECT_EQ(check_bin_image(image).failure, BinCheckFailure::bad_signature);
  EXPECT_TRUE(check_bin_image(sign(image)).ok);
}

// second differs from first only in its patch version, so a signature taken from first must not
// verify on second.
TEST(BinImage, SignatureOfAnotherImageDoesNotVerify) {
  const Bytes first = genuine_image({{1, 0, 0}, {0, 1, 1}});
  Bytes second = genuine_image({{1, 0, 1}, {0, 1, 1}});
  std::copy_n(first.begin() + kSignature, 64, second.begin() + kSignature);
  EXPECT_EQ(check_bin_image(second).failure, BinCheckFailure::bad_signature);
}

// S + L satisfies the verification equation just as S does; only a strict verifier refuses it.
TEST(BinImage, UnreducedSignatureScalarIsRefused) {
  // S is the second 32 bytes of the signature, stored little-endian; the group order is added to
  // it byte by byte with carry.
  Bytes image = genuine_image();
  constexpr uint8_t kGroupOrder[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                       0xa2, 0xde, 0xf9, 0xde, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};
  unsigned carry = 0;
  for (size_t i = 0; i < 32; ++i) {
    const unsigned sum = image[kSignature + 32 + i] + kGroupOrder[i] + carry;
    image[kSignature + 32 + i] = uint8_t(sum);
    carry = sum >> 8;
  }
  // No carry out of the last byte means S + L fit in 32 bytes, so the signature holds exactly S +
  // L.
  ASSERT_EQ(carry, 0u);
  EXPECT_EQ(check_bin_image(image).failure, BinCheckFailure::bad_signature);
}

// An all-zero key, the identity encoding and all-0xFF bytes are each refused as an invalid key
// before any signature is tried.
TEST(BinImage, VerifyingKeyThatIsNoPublicKeyRefusesEveryImage) {
  const Bytes image = genuine_image();
  BinVerifyingKey small_order{};  // the identity point's encoding is 1 followed by zeros
  small_order[0] = 1;
  BinVerifyingKey not_on_curve{};
  not_on_curve.fill(0xFF);
  for (const auto& key : {BinVerifyingKey{}, small_order, not_on_curve})
    EXPECT_EQ(check_bin_image(image, bin_signature_layout(), key).failure, BinCheckFailure::invalid_verifying_key);
  // Another valid key: the image is simply not signed by it.
  BinVerifyingKey other{};
  // libsodium's Ed25519 secret key is 64 bytes; it is thrown away, because only the public half is
  // needed.
  std::array<uint8_t, 64> secret{};
  crypto_sign_keypair(other.data(), secret.data());
  EXPECT_EQ(check_bin_image(image, bin_signature_layout(), other).failure, BinCheckFailure::bad_signature);
}

// The zero run ends one byte past the image (kBlock + 24 + length = size + 1), and a signature at
// size − 63 needs 64 bytes. Near UINT64_MAX, adding field offsets would wrap around, and the test
// expects wrong_size rather than a wrapped offset.
TEST(BinImage, LayoutThatDoesNotFitTheImageIsAWrongSize) {
  const Bytes image = genuine_image();
  const BinSignatureLayout& built = bin_signature_layout();
  BinSignatureLayout reserved_past_end = built;
  reserved_past_end.zero_run_length = kBinImageSize - kBlock - 24 + 1;
  BinSignatureLayout signature_past_end = built;
  signature_past_end.signature_offset = kBinImageSize - 63;
  BinSignatureLayout huge_offset = built;
  huge_offset.block_offset = UINT64_MAX - 10;
  for (const auto& layout : {reserved_past_end, signature_past_end, huge_offset})
    EXPECT_EQ(check_bin_image(image, layout, test_public_key()).failure, BinCheckFailure::wrong_size);
  // The built layout still passes with the key given explicitly, so the failures above come from
  // the layouts alone.
  EXPECT_TRUE(check_bin_image(image, built, test_public_key()).ok);
}

struct VersionCase {
  BinVersion bin;
  BinVersion min_app;
  const char* app;
  VersionVerdict verdict;
};

// The editor version is read as three dot-separated decimal components. Each may have one leading
// '+' and leading zeros, and a component above 65535 fails. A fourth component is ignored, but a
// suffix on the third fails. A text that does not parse behaves as 0.0.0: it is usable against a
// minimum of 0.0.0 and too old against 0.0.1. Comparison goes major first, so 0.65535.65535 is
// below 1.0.0.
TEST(CompareVersions, Table) {
  using V = VersionVerdict;
  const VersionCase cases[] = {
      {{1, 0, 0}, {0, 1, 1}, "0.1.1", V::usable},
      {{1, 0, 0}, {0, 1, 1}, "0.1.0", V::app_too_old},
      {{1, 0, 0}, {0, 1, 1}, "0.1.2", V::usable},
      {{1, 0, 0}, {0, 1, 1}, "0.2.0", V::usable},
      {{1, 0, 0}, {0, 1, 1}, "1.0.0", V::usable},
      {{1, 0, 0}, {1, 0, 0}, "0.65535.65535", V::app_too_old},
      {{1, 0, 0}, {0, 1, 1}, "0.1.1.7", V::usable},
      {{1, 0, 0}, {0, 1, 1}, "0.1.1.x", V::usable},
      {{1, 0, 0}, {0, 1, 1}, "0.1.1-beta", V::app_too_old},
      {{1, 0, 0}, {0, 1, 1}, "+0.+1.+1", V::usable},
      {{1, 0, 0}, {0, 1, 1}, "000.001.0001", V::usable},
      {{1, 0, 0}, {0, 1, 1}, "0.1", V::app_too_old},
      {{1, 0, 0}, {0, 1, 1}, "0.1.", V::app_too_old},
      {{1, 0, 0}, {0, 1, 1}, "0.+.1", V::app_too_old},
      {{1, 0, 0}, {0, 1, 1}, "0.++1.1", V::app_too_old},
      {{1, 0, 0}, {0, 1, 1}, "0.-1.1", V::app_too_old},
      {{1, 0, 0}, {0, 1, 1}, " 0.1.1", V::app_too_old},
      {{1, 0, 0}, {0, 1, 1}, "0.1.65536", V::app_too_old},
      {{1, 0, 0}, {0, 0, 65535}, "0.0.65535", V::usable},
      {{1, 0, 0}, {0, 0, 0}, "not a version", V::usable},
      {{1, 0, 0}, {0, 0, 0}, "", V::usable},
      {{1, 0, 0}, {0, 0, 1}, "", V::app_too_old},
      // An image of version 0.0.0 is too old before the editor's version is looked at.
      {{0, 0, 0}, {9, 9, 9}, "0.1.1", V::bin_too_old},
      {{0, 0, 0}, {0, 0, 0}, "99.0.0", V::bin_too_old},
      {{0, 0, 1}, {0, 0, 0}, "0.1.1", V::usable},
  };
  for (const auto& c : cases)
    EXPECT_EQ(compare_versions(c.bin, c.min_app, c.app), c.verdict) << "app \"" << c.app << "\"";
}

}  // namespace
}  // namespace nimbrel
