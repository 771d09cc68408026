#include "commands/project/project_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "zip/entry_decoders.h"
#include "zip/zip_reader.h"
#include "zip/zip_crc.h"
#include "zip/zip_writer.h"
#include "commands/sprites/sprite_listing.h"
#include "commands/sprites/sprite_names.h"
#include "commands/sprites/sprite_workspace.h"
#include "image/png_codec.h"
#include "lib/error_wording.h"
#include "lib/ordered_work.h"
#include "lib/posix_file.h"
#include "lib/utf8.h"
#include "seal/seal.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

// Temporary files of savers that were killed half-way ("{name}.{pid}.tmp" of a process that is
// gone): nobody else will ever remove them.
void remove_dead_savers_leftovers(const fs::path& folder, const std::string& name) {
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!listing) return;
  const std::string prefix = name + ".";
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view file = entry->d_name;
    if (!file.starts_with(prefix) || !file.ends_with(".tmp") || file.size() <= prefix.size() + 4) continue;
    const auto digits = file.substr(prefix.size(), file.size() - prefix.size() - 4);
    const auto pid = parse_sprite_number(digits);
    if (!pid || digits.front() == '+' || *pid == 0 || *pid > INT32_MAX || static_cast<pid_t>(*pid) == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(*pid), 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(listing), entry->d_name, 0);
  }
  ::closedir(listing);
}

std::string size_text(uint64_t bytes) {
  return bytes % (1ull << 30) == 0 ? std::to_string(bytes >> 30) + " GiB" : std::to_string(bytes >> 20) + " MiB";
}

// A project must always open again: no id past the pool, no sprite or pool larger than an open
// accepts. Checked from the sizes alone, before anything is sealed.
Result<void> check_sprite_limits(int dir, const std::vector<SpriteFileEntry>& sprites) {
  uint64_t total = 0;
  for (const auto& sprite : sprites) {
    if (sprite.id > kSpritePoolCeiling)
      return Failure{log_error(kSaveFailed, "sprite id " + std::to_string(sprite.id) + " exceeds the pool ceiling " +
                                                std::to_string(kSpritePoolCeiling))};
    struct stat st {};
    if (::fstatat(dir, sprite.name.c_str(), &st, 0) != 0) return Failure{log_error(kSaveFailed, last_error())};
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size > kSpriteEntryLimit)
      return Failure{log_error("Sprite " + std::to_string(sprite.id) + " is too large to save (more than " +
                                   size_text(kSpriteEntryLimit) + ").",
                               std::to_string(size) + " bytes")};
    total += size;
    if (total > kSpritesTotalLimit)
      return Failure{log_error("The sprites are too large to save (more than " + size_text(kSpritesTotalLimit) + " in all).",
                               "more than " + std::to_string(total) + " bytes")};
  }
  return {};
}

// "Sprite 5 is damaged; ..." or "Sprites 5, 9 and 12 are damaged; ...": the ids the user can
// repair from the Sprites tab.
std::string damaged_sprites_sentence(const std::vector<uint32_t>& ids) {
  constexpr size_t kShown = 10;
  if (ids.size() == 1) return "Sprite " + std::to_string(ids[0]) + " is damaged; replace or clear it, then save again.";
  std::string list;
  const size_t shown = std::min(ids.size(), kShown);
  for (size_t i = 0; i < shown; ++i) {
    if (i > 0) list += i + 1 == shown && ids.size() <= kShown ? " and " : ", ";
    list += std::to_string(ids[i]);
  }
  if (ids.size() > kShown) list += " and " + std::to_string(ids.size() - kShown) + " more";
  return "Sprites " + list + " are damaged; replace or clear them, then save again.";
}

// {"damagedSpriteIds":[...]}: every id, where the sentence names only the first ten.
std::string damaged_sprites_detail(const std::vector<uint32_t>& ids) {
  return ids.empty() ? std::string() : nlohmann::json{{"damagedSpriteIds", ids}}.dump();
}

// A sprite entry of the archive, or a piece of the compressed document, made ready off the
// writing thread: a sprite's sealed bytes and their CRC-32, or the piece's bytes; else the worded
// failure (sentence and cause, logged by the writer in entry order). A sprite that is no readable
// PNG is `damaged` instead, with the reason as the failure's cause.
struct SealedEntry {
  enum class State { ready, failed, seal_failed, damaged };
  State state = State::ready;
  ByteVector bytes;
  uint32_t crc = 0;
  Failure failure;
};

SealedEntry failed_entry(SealedEntry::State state, std::string_view sentence, std::string cause) {
  return {state, {}, 0, Failure{std::string(sentence), std::move(cause), {}}};
}

SealedEntry sealed_entry(std::optional<ByteVector> sealed) {
  if (!sealed) return failed_entry(SealedEntry::State::seal_failed, kSaveFailed, "");
  const uint32_t crc = zip_crc32(*sealed);
  return {SealedEntry::State::ready, std::move(*sealed), crc, {}};
}

// The document is compressed in pieces side by side, which joined in order make its one stream.
constexpr size_t kDocumentPiece = 256 << 10;

size_t document_pieces(const std::string& project_json) {
  return std::max<size_t>(1, (project_json.size() + kDocumentPiece - 1) / kDocumentPiece);
}

SealedEntry compress_document_piece(const std::string& project_json, size_t piece, size_t pieces) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(project_json.data());
  const size_t begin = piece * kDocumentPiece, end = std::min(project_json.size(), begin + kDocumentPiece);
  SealedEntry entry;
  if (auto deflated = deflate_raw_piece(std::span(bytes, begin), std::span(bytes + begin, end - begin), piece + 1 == pieces,
                                        entry.bytes);
      !deflated.ok())
    return failed_entry(SealedEntry::State::failed, kSaveFailed, deflated.failure().cause);
  return entry;
}

// `skip_seal`: the save already fails, and only whether this sprite is damaged still matters.
SealedEntry seal_sprite(int folder, const SpriteFileEntry& sprite, bool skip_seal) {
  auto file = open_file_at(folder, sprite.name.c_str(), O_RDONLY);
  if (!file.ok()) return failed_entry(SealedEntry::State::failed, kSaveFailed, file.failure().cause);
  auto png = read_all(file.value().get(), kSpriteEntryLimit);
  if (!png.ok()) return failed_entry(SealedEntry::State::failed, kSaveFailed, png.failure().cause);
  if (auto size = png_size(png.value()); !size.ok())
    return failed_entry(SealedEntry::State::damaged, kSaveFailed, size.failure().cause);
  if (skip_seal) return {};
  return sealed_entry(seal(png.value(), SealPurpose::sprite(sprite.id)));
}

// Seals the compressed document as the archive's first entry.
Result<void> add_document(ZipWriter& zip, const ByteVector& compressed) {
  if (compressed.size() > kProjectEntryLimit)
    return Failure{log_error("The project is too large to save (more than " + size_text(kProjectEntryLimit) + ").",
                             "compressed to " + std::to_string(compressed.size()) + " bytes")};
  const auto sealed = seal(compressed, SealPurpose::project());
  if (!sealed) return Failure{log_error(kSaveFailed, "")};
  if (auto added = zip.add_stored("project.enc", *sealed); !added.ok()) return Failure{log_failure(kSaveFailed, added.failure())};
  return {};
}

// Sealed entries waiting to be written: enough that the sealing threads seldom wait for the
// writer, few enough bytes that memory stays small whatever the sprites weigh.
constexpr WorkAhead kSealedAhead{1024, 8 << 20};

// Writes the project archive into `fd`, or fails with the worded rejection. When that rejection
// names damaged sprites, `damaged` receives their ids, ascending. The document and the sprites are
// compressed, read and sealed on helper threads while this thread writes them, in archive order.
Result<void> write_project(int fd, const std::string& project_json, std::vector<uint32_t>& damaged) {
  if (project_json.size() > kProjectEntryLimit)
    return Failure{log_error("The project is too large to save (more than " + size_text(kProjectEntryLimit) + ").",
                             std::to_string(project_json.size()) + " bytes")};
  auto dir = workspace_dir();
  if (!dir.ok()) return dir.failure();
  auto listed = list_sprite_files(dir.value(), packed_sprite_id);
  if (!listed.ok()) return Failure{log_error(kSaveFailed, listed.failure().code)};
  const auto& sprites = listed.value();
  auto folder = open_file(dir.value(), O_RDONLY | O_DIRECTORY);
  if (!folder.ok() && folder.failure().code != std::errc::no_such_file_or_directory)
    return Failure{log_error(kSaveFailed, folder.failure().cause)};
  if (folder.ok()) {
    if (auto limits = check_sprite_limits(folder.value().get(), sprites); !limits.ok()) return limits;
  }
  const int folder_fd = folder.ok() ? folder.value().get() : -1;

  ZipWriter zip(fd, dos_time_of(static_cast<int64_t>(std::time(nullptr))));
  // Every damaged sprite is named at once, so that one save attempt shows all there is to repair.
  std::vector<uint32_t> found;
  std::string damage_causes;
  std::atomic<bool> failing{false};
  Result<void> outcome;
  // The first items are the document's pieces, then one item per listed sprite.
  const size_t pieces = document_pieces(project_json);
  ByteVector compressed;
  produce_in_order<SealedEntry>(
      pieces + sprites.size(), helper_thread_count(), kSealedAhead,
      [&](size_t i) {
        return i < pieces ? compress_document_piece(project_json, i, pieces)
                          : seal_sprite(folder_fd, sprites[i - pieces], failing.load());
      },
      [](const SealedEntry& entry) { return entry.bytes.size(); },
      [&](size_t i, SealedEntry& entry) {
        using State = SealedEntry::State;
        if (i < pieces && entry.state == State::ready) {
          compressed.insert(compressed.end(), entry.bytes.begin(), entry.bytes.end());
          if (i + 1 < pieces) return true;
          outcome = add_document(zip, compressed);
          return outcome.ok();
        }
        if (entry.state == State::damaged) {
          const uint32_t id = sprites[i - pieces].id;
          found.push_back(id);
          damage_causes += (damage_causes.empty() ? "sprite " : "; sprite ") + std::to_string(id) + ": " + entry.failure.cause;
          failing = true;
          return true;
        }
        // Once the save fails for damage, only a sprite that cannot be read at all ends it sooner.
        if (entry.state == State::failed || (entry.state == State::seal_failed && found.empty())) {
          outcome = Failure{log_error(entry.failure.sentence, entry.failure.cause)};
          return false;
        }
        if (!found.empty()) return true;
        if (auto added = zip.add_stored(sprite_entry_name(sprites[i - pieces].id), entry.bytes, entry.crc); !added.ok()) {
          outcome = Failure{log_failure(kSaveFailed, added.failure())};
          return false;
        }
        return true;
      });
  if (!outcome.ok()) return outcome;
  if (!found.empty()) {
    std::sort(found.begin(), found.end());
    damaged = found;
    return Failure{log_error(damaged_sprites_sentence(found), damage_causes)};
  }
  if (auto finished = zip.finish(); !finished.ok()) return Failure{log_failure(kSaveFailed, finished.failure())};
  return {};
}

}  // namespace

CommandReply save_project(const std::string& path, const std::string& project_json) {
  const fs::path target(path);
  const std::string name = target.filename().string();
  if (name.empty() || !is_valid_utf8(name)) return CommandReply::error(log_error(kSaveFailed, "no file name in path: " + path));

  remove_dead_savers_leftovers(target.parent_path(), name);
  std::vector<uint32_t> damaged;
  const auto saved = replace_file(
      target, [&](int fd) { return write_project(fd, project_json, damaged); }, Durability::flushed, 0666);
  if (saved.ok()) return CommandReply::null();
  // write_project words its own rejections; a failed flush or rename has only its cause.
  if (saved.error().empty()) return CommandReply::error(log_failure(kSaveFailed, saved.failure()));
  return CommandReply::error(saved.error(), damaged_sprites_detail(damaged));
}

CommandReply load_project(const std::string& path) {
  const auto opened = ZipReader::open(path);
  if (!opened.ok()) {
    const auto message = is_io_failure(opened.failure()) ? kProjectUnreadable : kNotAProject;
    return CommandReply::error(log_failure(message, opened.failure()));
  }
  const auto& zip = opened.value();
  ByteVector sealed;
  if (const ZipEntry* entry = zip->find("project.enc")) {
    if (auto readable = ZipReader::check_readable(*entry); !readable.ok())
      return CommandReply::error(log_failure(kNotAProject, readable.failure()));
    // A sealed entry is at most a little larger than the Deflate stream it holds.
    if (auto read = zip->read(*entry, sealed, kProjectEntryLimit + kSealOverhead); !read.ok())
      return CommandReply::error(log_failure(kProjectUnreadable, read.failure()));
  }
  const auto compressed = open_sealed(sealed, SealPurpose::project());
  if (!compressed) return CommandReply::error(log_error(kNotAProject, ""));
  ByteVector json;
  if (auto inflated = inflate_raw(*compressed, kProjectEntryLimit, json); !inflated.ok())
    return CommandReply::error(log_failure(kNotAProject, inflated.failure()));
  std::string text(json.begin(), json.end());
  if (!is_valid_utf8(text)) return CommandReply::error(log_error(kNotAProject, "stream did not contain valid UTF-8"));
  return CommandReply::unescaped_text(std::move(text));
}

}  // namespace nimbrel
