// import_sprite_file and import_sprite_sheet: one image file as one sprite, or a sheet cut into frames.
#include <array>
#include <span>
#include <string_view>

#include "commands/sprites/sprite_commands.h"
#include "commands/sprites/sprite_files.h"
#include "commands/sprites/sprite_listing.h"
#include "commands/sprites/sprite_names.h"
#include "commands/sprites/sprite_report.h"
#include "commands/sprites/sprite_slots.h"
#include "commands/sprites/sprite_workspace.h"
#include "image/image_decode.h"
#include "lib/error_wording.h"

namespace nimbrel {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUnreadableImage = "Could not read that image.";

// How one sheet type is laid out: square cells of side `cell`, `frames` of them in a strip, a
// column or (monsters only) a grid of 3 × 5; `ids` consecutive ids receive them.
struct SheetGeometry {
  std::string_view type;
  uint32_t cell;
  uint32_t frames;
  bool grid;
  uint32_t ids;
  // Read only when `ids` differs from `frames`; for "enemy", k = 1 takes frame 0, k = 6 frame 1, k
  // = 7 frame 2, and the other five ids get placeholders.
  std::array<int, 8> frame_of_id;  // when ids differ from frames: the frame at startId + k, -1 for a placeholder
};

// Looked up by `type` in import_sprite_sheet; an unknown name is refused there.
constexpr SheetGeometry kSheets[] = {
    {"egg", 48, 3, false, 3, {}},
    {"background", 96, 3, false, 3, {}},
    {"monster", 48, 15, true, 15, {}},
    // Enemy-only monsters use ids 1, 6 and 7 of their run of 8.
    {"enemy", 48, 3, false, 8, {-1, 0, -1, -1, -1, -1, 1, 2}},
};

// The widest accepted sheet (a monster strip) bounds the header check.
constexpr uint32_t kMaxSheetSide = 48 * 15;

enum class Layout { strip, column, grid };

// For "egg": n = "144", c = "48", giving "expected 144x48 or 48x144"; for "monster" the grid adds
// "144x240".
std::string resolution_message(const SheetGeometry& g) {
  const auto n = std::to_string(g.cell * g.frames), c = std::to_string(g.cell);
  if (g.grid)
    return "Image is not the right resolution for a monster sheet (expected " + n + "x" + c + ", " + c + "x" + n +
           ", or " + std::to_string(3 * g.cell) + "x" + std::to_string(5 * g.cell) + " grid)";
  const std::string article = g.type == "egg" || g.type == "enemy" ? "an" : "a";
  return "Image is not the right resolution for " + article + " " + std::string(g.type) + " sheet (expected " + n +
         "x" + c + " or " + c + "x" + n + ")";
}

// A strip and a column need different aspect ratios whenever frames > 1, so at most one of them
// can match.
std::optional<Layout> match_layout(const SheetGeometry& g, const RgbaImage& image) {
  if (image.width == g.cell * g.frames && image.height == g.cell) return Layout::strip;
  if (image.width == g.cell && image.height == g.cell * g.frames) return Layout::column;
  if (g.grid && image.width == 3 * g.cell && image.height == 5 * g.cell) return Layout::grid;
  return std::nullopt;
}

// Precondition: `layout` was matched against `sheet`, so every cell lies inside it. In a grid,
// frame k sits at column k % 3 and row k / 3, so k = 7 starts at (48, 96) for 48-pixel cells.
RgbaImage cut_frame(const RgbaImage& sheet, const SheetGeometry& g, Layout layout, uint32_t k) {
  const uint32_t x = layout == Layout::strip ? g.cell * k : layout == Layout::grid ? g.cell * (k % 3) : 0;
  const uint32_t y = layout == Layout::column ? g.cell * k : layout == Layout::grid ? g.cell * (k / 3) : 0;
  RgbaImage frame{g.cell, g.cell, std::vector<uint8_t>(size_t{g.cell} * g.cell * 4)};
  for (uint32_t row = 0; row < g.cell; ++row) {
    // Pixels are row-major with 4 bytes each, and the offset is computed in size_t.
    const auto* from = sheet.pixels.data() + ((size_t{y} + row) * sheet.width + x) * 4;
    std::copy(from, from + size_t{g.cell} * 4, frame.pixels.data() + size_t{row} * g.cell * 4);
  }
  return frame;
}

}  // namespace

CommandReply import_sprite_file(uint32_t id, const std::string& src_path) {
  // The id is checked before the file is read, so an id out of range is refused even for an
  // unreadable image.
  if (id > kSpritePoolCeiling) return CommandReply::error(sprite_id_beyond_pool(id));
  const auto load = load_image(src_path, kMaxSpriteSide);
  if (!load.ok()) return CommandReply::error(log_failure(kUnreadableImage, load.failure()));
  // load_image reports an image wider or taller than the limit as OversizeImage, so the message
  // can give its size.
  if (const auto* oversize = std::get_if<OversizeImage>(&load.value())) {
    const auto limit = std::to_string(kMaxSpriteSide);
    return CommandReply::error("Sprite must be no larger than " + limit + "x" + limit + " (got " +
                               std::to_string(oversize->size.width) + "x" + std::to_string(oversize->size.height) + ")");
  }
  const auto folder = workspace_dir();
  if (!folder.ok()) return CommandReply::error(folder.error());
  if (const auto written = write_sprite_image(folder.value(), id, std::get<RgbaImage>(load.value())); !written.ok())
    return CommandReply::error(map_sprite_write_error(written.failure()));
  return fill_and_reply_sprite_list(folder.value());
}

CommandReply import_sprite_sheet(const std::string& src_path, const std::string& sheet_type, uint32_t start_id) {
  const auto load = load_image(src_path, kMaxSheetSide);
  if (!load.ok()) return CommandReply::error(log_failure(kUnreadableImage, load.failure()));
  const auto folder = workspace_dir();
  if (!folder.ok()) return CommandReply::error(folder.error());
  const SheetGeometry* geometry = nullptr;
  for (const auto& g : kSheets)
    if (g.type == sheet_type) geometry = &g;
  if (!geometry) return CommandReply::error("Unknown sheet type: " + sheet_type);
  // A sheet too large for any geometry was refused from its header and is simply the wrong size.
  const auto* sheet = std::get_if<RgbaImage>(&load.value());
  const auto layout = sheet ? match_layout(*geometry, *sheet) : std::nullopt;
  if (!layout) return CommandReply::error(resolution_message(*geometry));
  // Summed in 64 bits so that a start_id near the top of uint32_t cannot wrap; for "enemy" with
  // start_id 100 the run is 100 to 107.
  const uint64_t last_id = uint64_t{start_id} + geometry->ids - 1;
  if (last_id > kSpritePoolCeiling) return CommandReply::error(sprite_id_beyond_pool(last_id));

  // The first write that fails ends the import, and the ids already written in the run stay
  // written.
  for (uint32_t k = 0; k < geometry->ids; ++k) {
    const uint32_t id = start_id + k;
    const int frame = geometry->ids == geometry->frames ? int(k) : geometry->frame_of_id[k];
    if (frame < 0) {
      if (const auto written = write_placeholder_sprite(folder.value(), id); !written.ok())
        return CommandReply::error(map_sprite_write_error(written.failure()));
      continue;
    }
    if (const auto written = write_sprite_image(folder.value(), id, cut_frame(*sheet, *geometry, *layout, uint32_t(frame)));
        !written.ok())
      return CommandReply::error(map_sprite_write_error(written.failure()));
  }
  // The reply lists the whole working folder, not only the ids just written.
  return fill_and_reply_sprite_list(folder.value());
}

}  // namespace nimbrel
