// Sealing against an independent implementation, BLAKE3's published vectors and b3sum, and the
// blob format's edge cases.
#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "build_settings.h"
#include "seal/key_derivation.h"
#include "seal/seal.h"

namespace nimbrel {
namespace {

// Runs command through the shell and returns what it prints on standard output; on a nonzero
// status the text starts with "exit" and the status, so hex comparisons fail visibly and callers
// can test for that prefix.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  const int status = ::pclose(pipe);
  return status == 0 ? out : "exit " + std::to_string(status) + ": " + out;
}

std::string hex(std::span<const unsigned char> bytes) {
  // sodium_bin2hex writes a terminating NUL, so one extra byte is reserved and then popped,
  // leaving exactly two hex characters per byte.
  std::string out(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes.data(), bytes.size());
  out.pop_back();
  return out;
}

ByteVector unhex(std::string_view text) {
  // The output is half the length of the text: 64 hex characters give 32 bytes.
  ByteVector out(text.size() / 2);
  sodium_hex2bin(out.data(), out.size(), text.data(), text.size(), nullptr, nullptr, nullptr);
  return out;
}

ByteVector pattern(size_t n) {
  ByteVector out(n);
  // Counts 0 to 250 and starts over every 251 bytes, the same input the published BLAKE3 vectors
  // use.
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(i % 251);
  return out;
}

std::string b3sum_derive(std::string_view context, std::span<const unsigned char> input) {
  // A file of its own per call: CTest runs the tests of this file in parallel processes.
  std::string file = ::testing::TempDir() + "b3-input-XXXXXX";
  // mkstemp rewrites the XXXXXX in place, which is why the string's own buffer is passed; the
  // descriptor is closed at once because the stream below reopens the file by name.
  const int fd = ::mkstemp(file.data());
  if (fd < 0) return "mkstemp failed";
  ::close(fd);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(input.data()), input.size());
  // --no-names leaves just the hash on the line, and the first 64 characters keep the 32-byte key
  // in hex without the newline.
  const std::string out = run("b3sum --no-names --derive-key '" + std::string(context) + "' " + file).substr(0, 64);
  std::remove(file.c_str());
  return out;
}

constexpr std::string_view kVectorContext = "BLAKE3 2019-12-27 16:29:52 test vectors context";

TEST(KeyDerivation, MatchesPublishedVectorsAndB3sum) {
  // From BLAKE3's published test vectors (input: bytes 0, 1, ..., 250, 0, 1, ...).
  EXPECT_EQ(hex(derive_key(kVectorContext, pattern(0))),
            "2cc39783c223154fea8dfb7c1b1660f2ac2dcbd1c1de8277b0b0dd39b7e50d7d");
  EXPECT_EQ(hex(derive_key(kVectorContext, pattern(1))),
            "b3e2e340a117a499c6cf2398a19ee0d29cca2bb7404c73063382693bf66cb06c");
  // Lengths around chunk and block edges, against the Rust implementation behind b3sum.
  for (size_t n : {0, 1, 31, 32, 33, 63, 64, 65, 1023, 1024, 1025, 2048, 2049, 3072, 5000, 31744, 102400}) {
    EXPECT_EQ(hex(derive_key(kVectorContext, pattern(n))), b3sum_derive(kVectorContext, pattern(n))) << n;
  }
}

const std::string& seal_key_hex() {
  // Static, so b3sum runs once per test process to derive the seal key that every node_seal call
  // passes on.
  static const std::string key = b3sum_derive(settings::seal_key_context, unhex(settings::seal_key_material_hex));
  return key;
}

std::string node_seal(const std::string& purpose, const std::string& mode, std::span<const unsigned char> data) {
  // The script takes the key, magic, purpose, mode and data hex as arguments and prints hex;
  // single quotes keep the magic and the data hex as one shell word each.
  return run("node " NIMBREL_TEST_DATA_DIR "/independent_seal.mjs " + seal_key_hex() + " '" +
             std::string(settings::seal_magic) + "' " + purpose + " " + mode + " '" + hex(data) + "'");
}

TEST(Seal, AgreesWithAnIndependentImplementation) {
  struct Case {
    std::string spec;
    SealPurpose purpose;
  };
  const Case cases[] = {{"project", SealPurpose::project()},
                        {"clip", SealPurpose::clip()},
                        {"sprite:7", SealPurpose::sprite(7)},
                        {"sprite:4294967295", SealPurpose::sprite(4294967295u)}};
  for (const auto& c : cases) {
    for (size_t n : {0, 1, 64, 1000}) {
      const ByteVector plain = pattern(n);
      const auto ours = seal(plain, c.purpose);
      ASSERT_TRUE(ours);
      // A blob from our seal, opened by the other implementation, has to give back the plaintext's
      // hex.
      EXPECT_EQ(node_seal(c.spec, "open", *ours), hex(plain)) << c.spec << " " << n;

      const ByteVector theirs = unhex(node_seal(c.spec, "seal", plain));
      // The other side's blob has to be exactly the plaintext length plus kSealOverhead, so both
      // sides agree on the layout before open_sealed is tried.
      ASSERT_EQ(theirs.size(), n + kSealOverhead);
      const auto opened = open_sealed(theirs, c.purpose);
      ASSERT_TRUE(opened) << c.spec << " " << n;
      EXPECT_EQ(*opened, plain);
    }
  }
  // The independent side agrees that a blob is bound to its purpose.
  EXPECT_EQ(node_seal("clip", "open", *seal(pattern(5), SealPurpose::project())).substr(0, 4), "exit");
}

TEST(Seal, AssociatedDataIsMagicVersionAndPurpose) {
  // The sprite case below spells the layout out: four magic bytes, a version of 1, then id 7 as
  // four little-endian bytes.
  EXPECT_EQ(seal_associated_data(SealPurpose::project()).size(), 12u);
  EXPECT_EQ(seal_associated_data(SealPurpose::clip()).size(), 9u);
  const ByteVector sprite = seal_associated_data(SealPurpose::sprite(7));
  const ByteVector expected{'N', 'M', 'B', 'R', 1, 7, 0, 0, 0};
  EXPECT_EQ(std::string(settings::seal_magic), "NMBR");
  EXPECT_EQ(sprite, expected);
}

TEST(Seal, EmptyPlaintextAndFreshNonces) {
  const auto empty = seal({}, SealPurpose::clip());
  ASSERT_TRUE(empty);
  // An empty plaintext still seals to 45 bytes, all of it overhead, and opens back to an empty
  // vector, not a failure.
  EXPECT_EQ(empty->size(), 45u);
  EXPECT_EQ(open_sealed(*empty, SealPurpose::clip()), ByteVector{});

  const auto a = seal(pattern(10), SealPurpose::project()), b = seal(pattern(10), SealPurpose::project());
  ASSERT_TRUE(a && b);
  // Two seals of the same plaintext under the same purpose differ, so each call has to draw a
  // fresh nonce; both still open.
  EXPECT_NE(*a, *b);
  EXPECT_EQ(open_sealed(*a, SealPurpose::project()), pattern(10));
  EXPECT_EQ(open_sealed(*b, SealPurpose::project()), pattern(10));
}

TEST(Seal, ABlobOpensOnlyForItsPurpose) {
  const auto project = *seal(pattern(20), SealPurpose::project());
  EXPECT_FALSE(open_sealed(project, SealPurpose::clip()));
  // Sprite purposes with various ids, 0 among them, must not open a project blob.
  for (uint32_t id : {0u, 7u, 0x7463656au}) EXPECT_FALSE(open_sealed(project, SealPurpose::sprite(id))) << id;
  const auto sprite7 = *seal(pattern(20), SealPurpose::sprite(7));
  EXPECT_FALSE(open_sealed(sprite7, SealPurpose::sprite(8)));
  // 7u << 8 holds the same nonzero byte as 7, one place higher, so the id has to be bound in its
  // exact byte positions.
  EXPECT_FALSE(open_sealed(sprite7, SealPurpose::sprite(7u << 8)));
  EXPECT_TRUE(open_sealed(sprite7, SealPurpose::sprite(7)));
}

TEST(Seal, ShortForeignAndDamagedBlobsFail) {
  const auto blob = *seal(pattern(5), SealPurpose::clip());
  // Every length short of a whole blob, with the right magic and version in front.
  for (size_t n = 0; n < blob.size(); ++n)
    EXPECT_FALSE(open_sealed(std::span(blob.data(), n), SealPurpose::clip())) << n;
  ByteVector longer = blob;
  longer.push_back(0);
  // One trailing byte too many is refused as well, so the blob's length has to match exactly.
  EXPECT_FALSE(open_sealed(longer, SealPurpose::clip()));

  ByteVector version2 = blob;
  // Byte 4 comes right after the four-byte magic and holds the version; a blob that claims version
  // 2 is refused.
  version2[4] = 2;
  EXPECT_FALSE(open_sealed(version2, SealPurpose::clip()));
  // Flipping any single bit anywhere in the blob has to stop it from opening.
  for (size_t bit = 0; bit < blob.size() * 8; ++bit) {
    ByteVector flipped = blob;
    flipped[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
    EXPECT_FALSE(open_sealed(flipped, SealPurpose::clip())) << "bit " << bit;
  }
}

}  // namespace
}  // namespace nimbrel
