// The archive reader on its own: Deflate64 with long distances, and crafted archives that must
// be refused without trusting their sizes.
#include <gtest/gtest.h>

#include "zip/zip_reader.h"
#include "project_fixture.h"

namespace nimbrel {
namespace {
namespace fs = std::filesystem;

TEST(ZipReader, ReadsDeflate64WithDistancesBeyondThirtyTwoKilobytes) {
  const auto dir = scratch("deflate64");
  // A 40 KB block of varied text repeated: matches reach back past the 32 KiB of plain Deflate.
  std::string block;
  // The loop stops as soon as the block reaches 40,000 characters, and each number is followed by
  // a space or, every third time, a newline.
  for (int i = 0; block.size() < 40'000; ++i) block += std::to_string(i * 7919 % 100003) + (i % 3 ? " " : "\n");
  std::string text;
  while (text.size() < 300'000) text += block;
  write_file(dir / "text.txt", text);
  // The archive has to build for the rest to mean anything, and the archiver's output is discarded
  // so that run_command can return an empty result.
  ASSERT_EQ(run_command("cd " + dir.string() + " && 7zz a -bd -tzip -mm=Deflate64 -mx=9 a.zip text.txt >/dev/null"), "");
  const auto opened = ZipReader::open(dir / "a.zip");
  ASSERT_TRUE(opened.ok()) << opened.failure().cause;
  const auto& zip = opened.value();
  ASSERT_EQ(zip->entries().size(), 1u);
  // Method 9 is the zip format's code for Deflate64, so this confirms the archiver really used it
  // and did not fall back to plain Deflate.
  EXPECT_EQ(zip->entries()[0].method, 9);
  // Under 60,000 bytes for more than 300,000 of input shows that the long-range repeats were
  // stored as matches.
  EXPECT_LT(zip->entries()[0].compressed_size, 60'000u);
  std::vector<unsigned char> out;
  // The 1 MiB cap passed to read is above the text's size, so the limit itself does not cut this
  // read short.
  ASSERT_TRUE(zip->read(zip->entries()[0], out, 1 << 20).ok());
  EXPECT_TRUE(std::string(out.begin(), out.end()) == text);
}

TEST(ZipReader, ReadsTheZip64EndRecordsOfAnotherTool) {
  const auto path = scratch("zip64") / "many.zip";
  // 70,000 entries is more than the 65,535 a plain end record can count, which makes Python's
  // zipfile write the Zip64 end records this reader has to parse.
  ASSERT_EQ(run_command("python3 -c 'import zipfile\n"
                        "with zipfile.ZipFile(\"" + path.string() + "\", \"w\") as z:\n"
                        "  for i in range(70000): z.writestr(\"e%d\" % i, str(i))'"),
            "");
  const auto opened = ZipReader::open(path);
  ASSERT_TRUE(opened.ok()) << opened.failure().cause;
  const auto& zip = opened.value();
  ASSERT_EQ(zip->entries().size(), 70000u);
  // The last entry written sits at the far end of the central directory, so finding it shows that
  // all 70,000 records were read.
  const ZipEntry* last = zip->find("e69999");
  ASSERT_TRUE(last);
  std::vector<unsigned char> out;
  // Each entry holds the decimal string of its index, five bytes for this one, well inside the
  // 100-byte limit.
  ASSERT_TRUE(zip->read(*last, out, 100).ok());
  EXPECT_EQ(std::string(out.begin(), out.end()), "69999");
}

TEST(ZipReader, CraftedArchivesAreRefused) {
  const auto dir = scratch("crafted");
  struct Case {
    std::string kind;
    bool opens;
    std::string cause;
  };
  // The first four kinds open and are refused only at read time, while "many" is refused by open
  // itself.
  const Case cases[] = {
      {"oversized", true, "entry larger than allowed"},
      {"huge-claim", true, "entry larger than allowed"},
      {"bad-crc", true, "invalid checksum"},
      {"method-99", true, "unsupported compression method 99"},
      {"many", false, "entry count too large"},
  };
  for (const auto& c : cases) {
    const auto path = dir / (c.kind + ".zip");
    ASSERT_EQ(run_command("python3 " NIMBREL_TEST_DATA_DIR "/craft_archive.py " + path.string() + " " + c.kind), "");
    const auto zip = ZipReader::open(path);
    ASSERT_EQ(zip.ok(), c.opens) << c.kind;
    // error starts empty and is filled from whichever step refused the archive, so the single
    // cause check at the end covers both paths.
    Failure error = zip.ok() ? Failure{} : zip.failure();
    if (zip.ok()) {
      std::vector<unsigned char> out;
      // The 256 MiB limit is far above the 2 MiB capacity bound checked below, so that bound shows
      // the buffer was not sized from the sizes the headers claim.
      const auto read = zip.value()->read(zip.value()->entries()[0], out, 256 << 20);
      ASSERT_FALSE(read.ok()) << c.kind;
      error = read.failure();
      EXPECT_LE(out.capacity(), size_t{2} << 20) << c.kind << ": sizes from headers are limits, not promises";
    }
    EXPECT_NE(error.cause.find(c.cause), std::string::npos) << c.kind << ": " << error.cause;
  }
}

}  // namespace
}  // namespace nimbrel
