// Project files: written by save_project and read by other ZIP tools, written by other tools and
// read by our readers, and every way a bad file is refused without changing anything.
#include <gtest/gtest.h>

#include <set>

#include "commands/project/init_sprite_workspace.h"
#include "commands/project/project_file.h"
#include "zip/zip_reader.h"
#include "commands/sprites/sprite_listing.h"
#include "project_fixture.h"
#include "seal/seal.h"

namespace nimbrel {
namespace {
namespace fs = std::filesystem;

// Registered during static initialisation, so gtest runs SetUp before any test in this file; gtest
// takes ownership of the object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WorkspaceEnvironment);

const std::string kDocument = "{\n  \"meta\": {\"name\": \"Rosé \\u00e9 \xF0\x9F\x90\x89\"},\t\"settings\" :{}  }";

// The script is wrapped in single quotes, so scripts use only escaped double quotes.
std::string python(const std::string& script) { return run_command("python3 -c '" + script + "'"); }

// Each name gets a fresh scratch folder; a failed save is recorded as a test failure, but the path
// is still returned.
std::string saved_project(const std::string& name, const std::string& json = kDocument) {
  const auto path = (scratch(name) / "roster.nmbr").string();
  const auto reply = save_project(path, json);
  EXPECT_TRUE(reply.ok) << reply.value;
  return path;
}

// What lies in the root of the working folders: this process's folder and lock file, and
// whatever an open left beside them.
std::set<std::string> root_entries() {
  // The working folders of all processes share this parent, next to their lock files.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(work_dir().parent_path())) names.insert(entry.path().filename());
  return names;
}

std::string own_name() { return work_dir().filename(); }

// Extracts the array after the "sprites": key by skipping its 10 characters and dropping the
// reply's final closing brace, so {"dir":"…","sprites":[…]} gives […]. A reply without the key is
// returned whole, which makes the error text show in the mismatch.
std::string listing_of(const CommandReply& reply) {
  EXPECT_TRUE(reply.ok) << reply.value;
  const auto sprites = reply.value.find("\"sprites\":");
  return sprites == std::string::npos ? reply.value : reply.value.substr(sprites + 10, reply.value.size() - sprites - 11);
}

TEST(ProjectFile, SavesTheDocumentAndSpritesWithFixedHeaderValues) {
  clear_work_dir();
  write_file(work_dir() / "3.png", png_of(4, 4, "three"));
  write_file(work_dir() / "10.png", png_of(8, 2, "ten"));
  write_file(work_dir() / "notes.txt", "not packed");
  const auto path = saved_project("headers");

  // Python's zipfile: names, order of the sprites as the folder lists them, and every header value.
  const std::string listing_order = fs::directory_iterator(work_dir())->path().filename() == "3.png" ? "3" : "10";
  // Any failed assert makes python exit nonzero, and run_command then adds the "exit" prefix; when
  // every check passes, only the line of names is printed.
  const auto report = python(
      "import zipfile,time\n"
      "z=zipfile.ZipFile(\"" + path + "\")\n"
      "assert z.testzip() is None\n"
      "infos=z.infolist()\n"
      "print(\",\".join(i.filename for i in infos))\n"
      "for i in infos:\n"
      "  assert (i.create_system,i.create_version,i.extract_version,i.flag_bits,i.compress_type)==(3,10,10,0,0),i\n"
      "  assert i.external_attr==0x81A40000 and i.internal_attr==0 and i.extra==b\"\" and i.comment==b\"\",i\n"
      "  assert i.compress_size==i.file_size and i.date_time==infos[0].date_time\n"
      "now=time.gmtime()\n"
      "assert infos[0].date_time[:3]==(now.tm_year,now.tm_mon,now.tm_mday),infos[0].date_time\n"
      "assert z.comment==b\"\"\n");
  // The sprites follow the order in which the folder lists them rather than numeric id order, so
  // the test reads the first directory entry to know which order to expect; notes.txt is not
  // packed.
  const std::string expected_names = listing_order == "3" ? "project.enc,sprites/3.enc,sprites/10.enc\n"
                                                          : "project.enc,sprites/10.enc,sprites/3.enc\n";
  EXPECT_EQ(report, expected_names);

  // Info-ZIP: made on Unix by version 1.0, stored, -rw-r--r--, and all CRCs good.
  const auto zipinfo = run_command("unzip -Z " + path);
  // unzip -Z prints one line per entry with its permissions, version, system and method.
  EXPECT_NE(zipinfo.find("-rw-r--r--  1.0 unx"), std::string::npos) << zipinfo;
  EXPECT_NE(zipinfo.find(" b- stor "), std::string::npos) << zipinfo;
  EXPECT_NE(run_command("unzip -tq " + path).find("No errors detected"), std::string::npos);

  // The saved document has to come back byte for byte, escapes and spacing included.
  auto loaded = load_project(path);
  ASSERT_TRUE(loaded.ok) << loaded.value;
  EXPECT_EQ(loaded.value, kDocument) << "the very text that was saved";
}

// The document is compressed in pieces side by side: across the pieces' seams the text comes back
// byte for byte, and the whole stays compressed.
TEST(ProjectFile, ADocumentOfManyPiecesComesBackByteForByte) {
  clear_work_dir();
  std::string large = "{\"monsters\":[";
  // Stops just past 1 MiB plus 77 bytes, a size that is not a round figure.
  for (int n = 0; large.size() < (1 << 20) + 77; ++n)
    large += "{\"id\":" + std::to_string(n) + ",\"name\":\"Drache \\u00e9 \xF0\x9F\x90\x89 " + std::to_string(n * 7) + "\"},";
  large += "{}]}";
  // The empty document goes through the same checks.
  for (const std::string& document : {std::string(), large}) {
    const auto path = saved_project("pieces", document);
    const auto loaded = load_project(path);
    ASSERT_TRUE(loaded.ok) << loaded.value;
    EXPECT_EQ(loaded.value, document);
    const auto opened = ZipReader::open(path);
    // The stored size must stay under an eighth of the text plus 64 bytes; for the empty document
    // that means under 64 bytes of overhead.
    EXPECT_LT(opened.value()->find("project.enc")->size, document.size() / 8 + 64);
  }
}

TEST(ProjectFile, AnEmptyWorkingFolderGivesOnlyTheDocument) {
  clear_work_dir();
  const auto path = saved_project("empty");
  // Without sprite files the archive holds just the document entry.
  EXPECT_EQ(python("import zipfile\nprint(zipfile.ZipFile(\"" + path + "\").namelist())"), "['project.enc']\n");
}

TEST(ProjectFile, AFailedSaveLeavesTheTargetAndNoTemporaryFile) {
  clear_work_dir();
  const auto path = saved_project("failed-save");
  const auto before = read_file(path);
  struct Case {
    std::string why;
    std::vector<std::pair<std::string, std::string>> files;
  };
  // Both names in the first case map to sprite 7; the second case's id is above the highest id the
  // pool allows.
  const Case cases[] = {
      {"two names give sprite 7", {{"7.png", png_of(1, 1)}, {"7.png.png", png_of(1, 1)}}},
      {"an id past the pool", {{"70000.png", png_of(1, 1)}}},
  };
  for (const auto& c : cases) {
    clear_work_dir();
    for (const auto& [name, bytes] : c.files) write_file(work_dir() / name, bytes);
    // The failure is logged on stderr, and the log is captured so its line can be checked.
    testing::internal::CaptureStderr();
    const auto reply = save_project(path, "{}");
    const auto log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(reply.ok) << c.why;
    EXPECT_EQ(reply.value, "Could not save the project file.") << c.why;
    // These failures carry no detail, unlike the damaged-sprite refusals.
    EXPECT_EQ(reply.detail, "") << c.why;
    EXPECT_NE(log.find("[nmbr] Could not save the project file. ("), std::string::npos) << log;
    EXPECT_EQ(read_file(path), before) << c.why;
    // Only the old target is left in its folder, so no temporary file remains.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()), fs::directory_iterator()), 1)
        << c.why;
  }
  // On its own, 7.png.png is accepted as sprite 7.
  clear_work_dir();
  write_file(work_dir() / "7.png.png", png_of(1, 1));
  const auto alone = saved_project("single-double-extension");
  EXPECT_EQ(python("import zipfile\nprint(zipfile.ZipFile(\"" + alone + "\").namelist())"),
            "['project.enc', 'sprites/7.enc']\n");
}

// A sprite that is not a readable PNG (a 0-byte file left by a full disk, a broken IHDR) would
// make a project that never opens again: the save is refused and names every such sprite.
TEST(ProjectFile, DamagedSpritesAreNamedAndTheOldFileStays) {
  clear_work_dir();
  const auto path = saved_project("damaged");
  const auto before = read_file(path);
  std::string bad_crc = png_of(2, 2);
  // Flips one bit past the PNG signature, so the file still starts like a PNG but is damaged.
  bad_crc[30] ^= 1;
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    std::string sentence;
    std::string detail;
  };
  std::vector<std::pair<std::string, std::string>> many;
  std::string many_ids;
  // Twelve empty files, ids 20 to 31: the sentence names the first ten and "2 more", while the
  // detail lists all twelve.
  for (int id = 20; id < 32; ++id) {
    many.emplace_back(std::to_string(id) + ".png", "");
    many_ids += (many_ids.empty() ? "" : ",") + std::to_string(id);
  }
  // The named ids are sorted numerically (2, 9, 12) whatever order the files were written in; a
  // valid sprite in the same folder is not named.
  const Case cases[] = {
      {{{"0.png", png_of(1, 1)}, {"5.png", ""}}, "Sprite 5 is damaged; replace or clear it, then save again.",
       R"({"damagedSpriteIds":[5]})"},
      {{{"3.png", bad_crc}}, "Sprite 3 is damaged; replace or clear it, then save again.", R"({"damagedSpriteIds":[3]})"},
      {{{"12.png", "GIF89a and more bytes than a header"}, {"2.png", ""}, {"7.png", png_of(1, 1)}, {"9.png", "x"}},
       "Sprites 2, 9 and 12 are damaged; replace or clear them, then save again.", R"({"damagedSpriteIds":[2,9,12]})"},
      // The sentence stops at ten; the page still learns every id.
      {many, "Sprites 20, 21, 22, 23, 24, 25, 26, 27, 28, 29 and 2 more are damaged; replace or clear them, then save again.",
       R"({"damagedSpriteIds":[)" + many_ids + "]}"},
  };
  for (const auto& c : cases) {
    clear_work_dir();
    for (const auto& [name, bytes] : c.files) write_file(work_dir() / name, bytes);
    testing::internal::CaptureStderr();
    const auto reply = save_project(path, "{}");
    const auto log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, c.sentence);
    EXPECT_EQ(reply.detail, c.detail);
    // The log line is the sentence followed by a parenthesis that begins with "(sprite".
    EXPECT_NE(log.find("[nmbr] " + c.sentence + " (sprite "), std::string::npos) << log;
    EXPECT_EQ(read_file(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()), fs::directory_iterator()), 1);
  }
}

// Save refuses what open would refuse, from the sizes alone, before the old file is touched.
TEST(ProjectFile, SaveKeepsTheLimitsThatOpenKeeps) {
  clear_work_dir();
  const auto path = saved_project("limits");
  const auto before = read_file(path);
  // Writes a real PNG and then stretches the file to the given size without writing the rest, so
  // the limits are checked from sizes alone.
  const auto sparse = [](const fs::path& file, uint64_t size) {
    write_file(file, png_of(1, 1));
    fs::resize_file(file, size);
  };
  // One byte over 64 MiB is refused, and the old file is left unchanged.
  sparse(work_dir() / "3.png", (64ull << 20) + 1);
  EXPECT_EQ(save_project(path, "{}").value, "Sprite 3 is too large to save (more than 64 MiB).");
  EXPECT_EQ(read_file(path), before);

  clear_work_dir();
  sparse(work_dir() / "3.png", 64ull << 20);
  // Saved to a separate path so that the target's old content stays as it was for the checks that
  // follow.
  ASSERT_TRUE(save_project(path + ".at-limit", "{}").ok) << "64 MiB itself is allowed";

  clear_work_dir();
  // Each of the 17 files is exactly at the per-sprite limit, but 17 × 64 MiB = 1088 MiB, which
  // passes the 1 GiB total.
  for (int id = 0; id < 17; ++id) sparse(work_dir() / (std::to_string(id) + ".png"), 64ull << 20);
  EXPECT_EQ(save_project(path, "{}").value, "The sprites are too large to save (more than 1 GiB in all).");
  EXPECT_EQ(read_file(path), before);
  clear_work_dir();
}

TEST(ProjectFile, APathWithoutFileNameCreatesNothing) {
  const auto dir = scratch("no-name");
  testing::internal::CaptureStderr();
  // A trailing slash leaves no file name; the exact log line and an empty folder show that nothing
  // was created.
  const auto reply = save_project(dir.string() + "/", "{}");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[nmbr] Could not save the project file. (no file name in path: " + dir.string() + "/)\n");
  EXPECT_EQ(reply.value, "Could not save the project file.");
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST(ProjectFile, ALeftoverOrPlantedTemporaryIsReplacedNotFollowed) {
  clear_work_dir();
  const auto dir = scratch("planted");
  const auto victim = scratch("victim") / "precious";
  write_file(victim, "must stay");
  // A symlink takes the temporary name this process would use (target, pid, ".tmp") and points at
  // a file outside; the save has to replace the link and must not write through it.
  fs::create_symlink(victim, dir / ("roster.nmbr." + std::to_string(::getpid()) + ".tmp"));
  // Another process's leftover temporary file is removed too, so afterwards only roster.nmbr
  // remains.
  write_file(dir / "roster.nmbr.999999999.tmp", "left by a saver that died");
  ASSERT_TRUE(save_project((dir / "roster.nmbr").string(), "{}").ok);
  EXPECT_EQ(read_file(victim), "must stay");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(ProjectFile, BadFilesAreRefusedWithTheirSentences) {
  const auto dir = scratch("bad-files");
  write_file(dir / "plain.txt", "this is no archive at all, just text");
  // A project.enc made of bytes that no seal accepts, packed into an otherwise valid ZIP.
  const auto garbage_blob = std::string("NMBR\x01", 5) + std::string(60, 'x');
  write_file(dir / "project.enc", garbage_blob);
  write_file(dir / "other.txt", "x");
  // zip -P makes an encrypted entry, and mkfifo makes a path that is not a regular file.
  run_command("cd " + dir.string() + " && zip -q no-project.zip other.txt && zip -q garbage.zip project.enc && "
              "zip -q -P secret encrypted.zip project.enc && mkfifo pipe.nmbr");
  struct Case {
    std::string file, sentence, cause;
  };
  // Where the cause is "()", the log's parentheses are empty: nothing more than the sentence is
  // reported.
  const Case cases[] = {
      {"missing.nmbr", "Could not read the project file.", "No such file or directory"},
      {"pipe.nmbr", "Could not read the project file.", "not a regular file"},
      {"plain.txt", "That file is not a valid Nimbrel project.", "invalid Zip archive"},
      {"no-project.zip", "That file is not a valid Nimbrel project.", "()"},
      {"garbage.zip", "That file is not a valid Nimbrel project.", "()"},
      {"encrypted.zip", "That file is not a valid Nimbrel project.", "encrypted"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    const auto reply = load_project((dir / c.file).string());
    const auto log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(reply.ok) << c.file;
    EXPECT_EQ(reply.value, c.sentence) << c.file;
    EXPECT_NE(log.find(c.cause), std::string::npos) << c.file << ": " << log;
  }
}

// The sealed entries of a small project, as files for other tools to pack.
fs::path sealed_entries(const std::string& name) {
  // Saves a small project with sprites 0 and 4, then copies each raw sealed entry into a plain
  // folder under its entry name so that other tools can repack it.
  const auto dir = scratch(name);
  fs::create_directories(dir / "sprites");
  clear_work_dir();
  // 3000 repeated bytes give the compressing methods something to compress.
  write_file(work_dir() / "0.png", png_of(2, 3, std::string(3000, 'a')));
  write_file(work_dir() / "4.png", png_of(5, 6, "four"));
  const auto saved = saved_project(name + "-ours");
  const auto opened = ZipReader::open(saved);
  const auto& zip = opened.value();
  for (const auto& entry : zip->entries()) {
    ByteVector data;
    EXPECT_TRUE(zip->read(entry, data, 1 << 20).ok());
    write_file(dir / entry.name, std::string(data.begin(), data.end()));
  }
  return dir;
}

TEST(ProjectFile, ArchivesOfOtherToolsAreReadByEveryReader) {
  const auto entries = sealed_entries("entries");
  // Each method builds an archive that load_project, init_sprite_workspace and ZipReader must all
  // read.
  for (const std::string method : {"stored", "deflate", "bzip2", "lzma", "zstd", "xz", "deflate64"}) {
    const auto archive = scratch("other-" + method) / "project.nmbr";
    ASSERT_EQ(run_command("python3 " NIMBREL_TEST_DATA_DIR "/build_archive.py " + archive.string() + " " + method +
                          " " + entries.string() + " project.enc sprites/0.enc sprites/4.enc"),
              "")
        << method;
    const auto loaded = load_project(archive.string());
    EXPECT_EQ(loaded.value, kDocument) << method;
    clear_work_dir();
    // Sprites 0 and 4 come from the archive, and ids 1 to 3 are filled in as 1x1 blanks.
    EXPECT_EQ(listing_of(init_sprite_workspace(archive.string(), 0)),
              R"([{"id":0,"width":2,"height":3},{"id":1,"width":1,"height":1},{"id":2,"width":1,"height":1},)"
              R"({"id":3,"width":1,"height":1},{"id":4,"width":5,"height":6}])")
        << method;
    const auto opened = ZipReader::open(archive);
    ASSERT_TRUE(opened.ok()) << method;
    const auto& zip = opened.value();
    const ZipEntry* four = zip->find("sprites/4.enc");
    ASSERT_TRUE(four) << method;
    ByteVector sealed;
    ASSERT_TRUE(zip->read(*four, sealed, 1 << 20).ok()) << method;
    // Opening the sealed bytes for sprite 4's purpose must give back the original PNG.
    const auto png = open_sealed(sealed, SealPurpose::sprite(4));
    ASSERT_TRUE(png);
    EXPECT_EQ(std::string(png->begin(), png->end()), png_of(5, 6, "four")) << method;
  }
}

TEST(ProjectFile, OpeningAProjectFillsSlotsUpToTheHighestSprite) {
  clear_work_dir();
  for (int id : {0, 1, 5}) write_file(work_dir() / (std::to_string(id) + ".png"), png_of(9, 9));
  const auto path = saved_project("slots");
  clear_work_dir();
  // baseCount is 3 but the highest sprite is 5, so there are six slots; ids 2, 3 and 4 are blanks.
  const auto reply = init_sprite_workspace(path, 3);
  EXPECT_EQ(listing_of(reply),
            R"([{"id":0,"width":9,"height":9},{"id":1,"width":9,"height":9},{"id":2,"width":1,"height":1},)"
            R"({"id":3,"width":1,"height":1},{"id":4,"width":1,"height":1},{"id":5,"width":9,"height":9}])");
  // The reply begins with the working folder's path.
  EXPECT_EQ(reply.value.find("{\"dir\":\"" + work_dir().string() + "\","), 0u);

  // With no path, baseCount gives the number of blanks; for 1 and 0 the listing is empty.
  EXPECT_EQ(listing_of(init_sprite_workspace(std::nullopt, 3)),
            R"([{"id":0,"width":1,"height":1},{"id":1,"width":1,"height":1},{"id":2,"width":1,"height":1}])");
  EXPECT_EQ(listing_of(init_sprite_workspace(std::nullopt, 1)), "[]");
  EXPECT_EQ(listing_of(init_sprite_workspace(std::nullopt, 0)), "[]");
}

// A hand-made project whose sprite entries are given as (name, plaintext, id to seal under).
std::string crafted_project(const std::string& name, const std::vector<std::tuple<std::string, std::string, uint32_t>>& sprites) {
  const auto dir = scratch(name);
  std::string names;
  for (const auto& [entry, plain, id] : sprites) {
    // The id to seal under is given separately from the entry name, so an entry can be sealed for
    // a different id; the result is dereferenced, which assumes sealing succeeds.
    const auto sealed = *seal(std::span(reinterpret_cast<const unsigned char*>(plain.data()), plain.size()),
                              SealPurpose::sprite(id));
    fs::create_directories((dir / entry).parent_path());
    write_file(dir / entry, std::string(sealed.begin(), sealed.end()));
    names += " " + entry;
  }
  const auto archive = dir / "crafted.nmbr";
  // Packs the entries stored, in the order given.
  EXPECT_EQ(run_command("python3 " NIMBREL_TEST_DATA_DIR "/build_archive.py " + archive.string() + " stored " +
                        dir.string() + names),
            "");
  return archive.string();
}

TEST(ProjectFile, AProjectThatFailsToOpenLeavesTheWorkingFolderAsItWas) {
  struct Case {
    std::string why;
    std::vector<std::tuple<std::string, std::string, uint32_t>> sprites;
    std::string cause;
  };
  // Entries are unpacked several at a time; the failure reported is still the first in entry order.
  std::vector<std::tuple<std::string, std::string, uint32_t>> several;
  // A hundred good entries, then an entry sealed for the wrong id, one that is not a PNG and one
  // past the pool: the wrong-id failure, which comes first, is the one reported, and its cause is
  // empty.
  for (uint32_t id = 0; id < 100; ++id) several.emplace_back("sprites/" + std::to_string(id) + ".enc", png_of(1, 1), id);
  several.emplace_back("sprites/100.enc", png_of(1, 1), 4);
  several.emplace_back("sprites/101.enc", "just some text, long enough for a header", 101);
  several.emplace_back("sprites/70000.enc", png_of(1, 1), 70000);
  const Case cases[] = {
      {"id past the pool", {{"sprites/0.enc", png_of(1, 1), 0}, {"sprites/70000.enc", png_of(1, 1), 70000}},
       "(sprite id 70000 exceeds the pool ceiling 65535)"},
      {"sealed for another id", {{"sprites/0.enc", png_of(1, 1), 0}, {"sprites/3.enc", png_of(1, 1), 4}}, " ()\n"},
      {"not a PNG", {{"sprites/1.enc", "just some text, long enough for a header", 1}}, "not a PNG file"},
      {"the first of several failures", several, " ()\n"},
  };
  for (const auto& c : cases) {
    const auto path = crafted_project("crafted", c.sprites);
    clear_work_dir();
    // The open project's two sprites have to survive every failed open unchanged, and no other
    // file may be left in the folder.
    write_file(work_dir() / "0.png", png_of(7, 7, "the open project's own"));
    write_file(work_dir() / "1.png", png_of(7, 7, "also kept"));
    testing::internal::CaptureStderr();
    const auto reply = init_sprite_workspace(path, 2);
    const auto log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reply.value, "Could not read the sprites in that project.") << c.why;
    // A cause that starts with "(" must follow the sentence directly; for other causes only the
    // sentence is checked here.
    EXPECT_NE(log.find("[nmbr] Could not read the sprites in that project. " + (c.cause[0] == '(' ? c.cause : "")),
              std::string::npos) << log;
    EXPECT_NE(log.find(c.cause), std::string::npos) << c.why << ": " << log;
    // No second "[nmbr]" occurs, so exactly one line is logged.
    EXPECT_EQ(log.find("[nmbr]", log.find("[nmbr]") + 1), std::string::npos) << c.why << ": one line only: " << log;
    EXPECT_EQ(read_file(work_dir() / "0.png"), png_of(7, 7, "the open project's own")) << c.why;
    EXPECT_EQ(std::distance(fs::directory_iterator(work_dir()), fs::directory_iterator()), 2) << c.why;
    // The half-unpacked folder beside it is gone too, with its lock file.
    wait_for_discarded_folders();
    // The discarded folder is removed in the background, so the test waits before listing the
    // root.
    EXPECT_EQ(root_entries(), std::set<std::string>({own_name(), own_name() + ".lock"})) << c.why;
  }
  // Entries that are no sprites are passed over.
  const auto path = crafted_project("passed-over", {{"sprites/abc.enc", "x", 0}, {"sprites/-1.enc", "x", 0},
                                                    {"other/2.enc", "x", 2}, {"sprites/deep/2.enc", png_of(3, 3), 2}});
  // A non-numeric name, a negative one and an entry outside sprites/ are skipped, and their
  // non-PNG bytes would fail if read; sprites/deep/2.enc still counts as sprite 2.
  EXPECT_EQ(listing_of(init_sprite_workspace(path, 0)),
            R"([{"id":0,"width":1,"height":1},{"id":1,"width":1,"height":1},{"id":2,"width":3,"height":3}])");
}

// Entries are unpacked side by side, yet of several entries of one id the last one's bytes stay.
TEST(ProjectFile, ALaterEntryOfOneIdReplacesTheEarlier) {
  // Id 5 has three entries: sprites/a/5.enc first, sprites/5.enc among the 64 ordinary ones, and
  // sprites/z/5.enc last, whose 3x4 PNG must win.
  std::vector<std::tuple<std::string, std::string, uint32_t>> sprites{{"sprites/a/5.enc", png_of(2, 2, "first"), 5}};
  for (uint32_t id = 0; id < 64; ++id) sprites.emplace_back("sprites/" + std::to_string(id) + ".enc", png_of(1, 1), id);
  sprites.emplace_back("sprites/z/5.enc", png_of(3, 4, "last"), 5);
  const auto path = crafted_project("same-id", sprites);
  const auto listing = listing_of(init_sprite_workspace(path, 0));
  EXPECT_NE(listing.find(R"({"id":4,"width":1,"height":1},{"id":5,"width":3,"height":4},{"id":6,)"), std::string::npos)
      << listing;
  EXPECT_EQ(read_file(work_dir() / "5.png"), png_of(3, 4, "last"));
  // Ids 0 to 63 give exactly 64 files, so the duplicates left no extra files.
  EXPECT_EQ(std::distance(fs::directory_iterator(work_dir()), fs::directory_iterator()), 64);
}

TEST(ProjectFile, OpeningSwitchesTheNewSpritesInAndRemovesTheOldOnesAfterwards) {
  clear_work_dir();
  for (int id : {0, 1}) write_file(work_dir() / (std::to_string(id) + ".png"), png_of(5, 5, "saved"));
  const auto path = saved_project("switch");
  // The changes made after saving have to disappear when the project is opened.
  write_file(work_dir() / "1.png", png_of(6, 6, "changed since"));
  write_file(work_dir() / "7.png", png_of(6, 6, "added since"));

  EXPECT_EQ(listing_of(init_sprite_workspace(path, 0)),
            R"([{"id":0,"width":5,"height":5},{"id":1,"width":5,"height":5}])");
  EXPECT_EQ(read_file(work_dir() / "1.png"), png_of(5, 5, "saved"));
  EXPECT_FALSE(fs::exists(work_dir() / "7.png"));
  // The old folder is discarded after the switch, so the test waits before checking the root.
  wait_for_discarded_folders();
  EXPECT_EQ(root_entries(), std::set<std::string>({own_name(), own_name() + ".lock"}));
}

TEST(ProjectFile, AFullPoolOf65536SpritesSavesAndOpensAgain) {
  clear_work_dir();
  const std::string sprite = png_of(64, 64, std::string(40, 'p'));
  // Ids 0 to 65535 fill the whole pool, 65535 being the ceiling named in the error above.
  for (uint32_t id = 0; id <= 65535; ++id) write_file(work_dir() / (std::to_string(id) + ".png"), sprite);
  const auto path = saved_project("full-pool", "{\"sprites\":65536}");
  // 65,537 entries, the sprites plus the document, which is more than the 65,535 that the classic
  // ZIP entry count can hold.
  EXPECT_EQ(python("import zipfile\nz=zipfile.ZipFile(\"" + path + "\")\nprint(len(z.infolist()))"), "65537\n");
  EXPECT_NE(run_command("unzip -tq " + path).find("No errors detected"), std::string::npos);

  clear_work_dir();
  // baseCount equals the number of sprites, so there are no blank slots.
  const auto reply = init_sprite_workspace(path, 65536);
  ASSERT_TRUE(reply.ok) << reply.value;
  EXPECT_NE(reply.value.find(R"({"id":65535,"width":64,"height":64}]})"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(work_dir()), fs::directory_iterator()), 65536);
  EXPECT_EQ(load_project(path).value, "{\"sprites\":65536}");
}

}  // namespace
}  // namespace nimbrel
