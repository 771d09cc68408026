#pragma once
// The desktop shell layer's public face: an application builder with plugins in order, a set-up
// hook, the program's command handler and a run-event callback. Free of GTK headers, so that main
// sees only this.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/dispatcher.h"
#include "platform/app_description.h"
#include "platform/plugin.h"

namespace nimbrel::platform {

struct Shell;

// The per-user folders named by the application identifier.
struct AppFolders {
  std::filesystem::path data;    // the web view's data (local storage)
  std::filesystem::path cache;   // $APPCACHE: the sprite working folder, whose sprites the asset scheme serves
  std::filesystem::path config;  // the window-state file
};

enum class RunEvent { Ready, Exit };

using SetupHook = std::function<void(const AppFolders&)>;
using CommandHandler = bool (*)(const Invocation&, const Responder&);
using RunEventCallback = std::function<void(RunEvent)>;

// A start-up failure: the process writes the message and ends with status 101.
struct StartupFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class App {
 public:
  explicit App(std::unique_ptr<Shell> shell);
  App(App&&) noexcept;
  ~App();
  // Runs the event loop on this thread until the window is gone; returns the exit status.
  int run(const RunEventCallback& on_event);

 private:
  std::unique_ptr<Shell> shell_;
};

class AppBuilder {
 public:
  AppBuilder();  // draws the invoke key
  ~AppBuilder();
  AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
  AppBuilder& setup(SetupHook hook);
  AppBuilder& invoke_handler(CommandHandler handler);
  // Opens the display; throws StartupFailure when the application cannot be built.
  App build(AppDescription description);

 private:
  std::unique_ptr<Shell> shell_;
};

// The four plugins, in the order the program registers them.
std::unique_ptr<Plugin> opener_plugin();
std::unique_ptr<Plugin> dialog_plugin();
std::unique_ptr<Plugin> clipboard_plugin();

// Which parts of the window's geometry the window-state plugin saves and restores.
enum WindowStateFlag : unsigned {
  kStateSize = 1,
  kStatePosition = 2,
  kStateMaximized = 4,
  kStateVisible = 8,
  kStateDecorations = 16,
  kStateFullscreen = 32,
};
std::unique_ptr<Plugin> window_state_plugin(unsigned flags, std::string file_name);

// Runs generated_context on a named thread with an 8 MiB stack and joins it. Throws
// StartupFailure when the thread cannot be created or the description fails.
AppDescription build_description_on_startup_thread();

// Writes the message of a start-up failure or of an unexpected error and ends the process with 101.
[[noreturn]] void fail_process(const std::string& message);

}  // namespace nimbrel::platform
