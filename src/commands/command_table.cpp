// The program's own commands: each name once, with the adapter that reads its arguments by key
// (in the order listed) and runs its body.
#include "commands/command_table.h"

#include "commands/author/author_id.h"
#include "commands/author/author_secret_store.h"
#include "commands/clips/clip_commands.h"
#include "commands/firmware/bin_status.h"
#include "commands/firmware/import_sprites_from_bin.h"
#include "commands/project/import_sprites_from_nmbr.h"
#include "commands/project/init_sprite_workspace.h"
#include "commands/project/project_file.h"
#include "commands/sprites/sprite_commands.h"

namespace nimbrel {

namespace {

// Static, compile-time storage. Each entry pairs a command name with a lambda that takes only the
// argument reader, pulls every argument into a named local, and returns the body's reply
// unchanged. Argument keys are camelCase; the C++ names are snake_case.
constexpr CommandSpec kCommands[] = {
    {"save_project",
     [](const ArgReader& a) {
       const auto path = a.text("path");
       const auto project_json = a.text("projectJson");
       return save_project(path, project_json);
     }},
    {"load_project",
     [](const ArgReader& a) {
       const auto path = a.text("path");
       return load_project(path);
     }},
    {"author_public_id",
     [](const ArgReader& a) {
       // The secret is read as plain text; author_public_id validates it before any decoding.
       const auto secret_hex = a.text("secretHex");
       return author_public_id(secret_hex);
     }},
    {"read_author_secret", [](const ArgReader&) { return read_author_secret(); }},
    {"store_author_secret",
     [](const ArgReader& a) {
       // Left non-const because store_author_secret takes a mutable reference and wipes the text
       // through it on every return. `auto` deduces a value, so what gets wiped is this local.
       auto secret_hex = a.text("secretHex");
       return store_author_secret(secret_hex);
     }},
    {"delete_sprites",
     [](const ArgReader& a) {
       const auto ids = a.u32_list("ids");
       return delete_sprites(ids);
     }},
    {"import_sprite_file",
     [](const ArgReader& a) {
       // The target id is read before the source path, matching import_sprite_file's parameter
       // order.
       const auto id = a.u32("id");
       const auto src_path = a.text("srcPath");
       return import_sprite_file(id, src_path);
     }},
    {"import_sprite_sheet",
     [](const ArgReader& a) {
       const auto src_path = a.text("srcPath");
       const auto sheet_type = a.text("sheetType");
       // startId is read last, after the two texts, matching the body's parameter order.
       const auto start_id = a.u32("startId");
       return import_sprite_sheet(src_path, sheet_type, start_id);
     }},
    {"import_sprite_folder",
     [](const ArgReader& a) {
       const auto src_dir = a.text("srcDir");
       return import_sprite_folder(src_dir);
     }},
    {"add_sprite_placeholder",
     [](const ArgReader& a) {
       const auto id = a.u32("id");
       return add_sprite_placeholder(id);
     }},
    {"add_sprite_placeholders",
     [](const ArgReader& a) {
       const auto ids = a.u32_list("ids");
       return add_sprite_placeholders(ids);
     }},
    {"clear_sprite_workspace",
     [](const ArgReader& a) {
       const auto base_count = a.u32("baseCount");
       return clear_sprite_workspace(base_count);
     }},
    {"init_sprite_workspace",
     [](const ArgReader& a) {
       // nmbrPath is the only argument in the table read with optional_text; the body receives
       // whatever optional that read yields.
       const auto nmbr_path = a.optional_text("nmbrPath");
       const auto base_count = a.u32("baseCount");
       return init_sprite_workspace(nmbr_path, base_count);
     }},
    {"inspect_sprite_folder",
     [](const ArgReader& a) {
       const auto src_dir = a.text("srcDir");
       return inspect_sprite_folder(src_dir);
     }},
    {"export_sprites_to_folder",
     [](const ArgReader& a) {
       const auto parent_dir = a.text("parentDir");
       const auto folder_name = a.text("folderName");
       return export_sprites_to_folder(parent_dir, folder_name);
     }},
    {"import_sprites_from_nmbr",
     [](const ArgReader& a) {
       const auto src_nmbr_path = a.text("srcNmbrPath");
       // The only argument read with sprite_copy_list.
       const auto mappings = a.sprite_copy_list("mappings");
       return import_sprites_from_nmbr(src_nmbr_path, mappings);
     }},
    {"bin_status",
     [](const ArgReader& a) {
       const auto path = a.text("path");
       const auto app_version = a.text("appVersion");
       return bin_status(path, app_version);
     }},
    {"import_sprites_from_bin",
     [](const ArgReader& a) {
       const auto bin_path = a.text("binPath");
       const auto app_version = a.text("appVersion");
       // base, sizeTable and count are three plain u32 reads, passed in the order
       // import_sprites_from_bin declares them.
       const auto base = a.u32("base");
       const auto size_table = a.u32("sizeTable");
       const auto count = a.u32("count");
       return import_sprites_from_bin(bin_path, app_version, base, size_table, count);
     }},
    {"seal_clip",
     [](const ArgReader& a) {
       const auto plaintext = a.text("plaintext");
       return seal_clip(plaintext);
     }},
    {"open_clip",
     [](const ArgReader& a) {
       const auto blob = a.text("blob");
       return open_clip(blob);
     }},
};

}  // namespace

// The constexpr array has static storage, so the span stays valid for the whole run and covers
// every entry above.
std::span<const CommandSpec> command_table() { return kCommands; }

// Binds the generic dispatcher to this table, so a new command needs only a new entry in
// kCommands.
bool dispatch_command(const Invocation& invocation, const Responder& respond) {
  return dispatch_with(command_table(), invocation, respond);
}

}  // namespace nimbrel
