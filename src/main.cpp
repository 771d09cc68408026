// Start-up: the shell's plugins in their order, the sprite working folder's set-up and release, the
// program's command handler, the description built on its own thread, then the event loop.
#include <exception>

#include "commands/command_table.h"
#include "commands/sprites/sprite_workspace.h"
#include "lib/posix_file.h"
#include "platform/app.h"

namespace {

int run() {
  using namespace nimbrel::platform;
  AppBuilder builder;
  builder.plugin(opener_plugin())
      .plugin(dialog_plugin())
      .plugin(clipboard_plugin())
      .plugin(window_state_plugin(kStateSize | kStatePosition | kStateMaximized | kStateDecorations | kStateFullscreen,
                                  ".window-state.json"))
      .setup([](const AppFolders& folders) { nimbrel::setup_sprite_workspace(folders.cache); })
      .invoke_handler(&nimbrel::dispatch_command);
  AppDescription description = build_description_on_startup_thread();
  App app = builder.build(std::move(description));
  return app.run([](RunEvent event) {
    if (event == RunEvent::Exit) nimbrel::release_sprite_workspace();
  });
}

}  // namespace

// The command line is not read: extra arguments change nothing.
int main() {
  nimbrel::open_missing_standard_streams();
  try {
    return run();
  } catch (const std::exception& e) {
    nimbrel::platform::fail_process(e.what());
  } catch (...) {
    nimbrel::platform::fail_process("start-up failed");
  }
}
