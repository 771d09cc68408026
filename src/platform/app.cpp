#include "platform/app.h"

#include <pthread.h>
#include <sodium.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "lib/quit_signals.h"
#include "platform/invoke_key.h"
#include "platform/shell.h"

namespace nimbrel::platform {

void fail_process(const std::string& message) {
  std::cerr << "nimbrel-app: " << message << std::endl;
  std::exit(101);
}

Plugin* Shell::plugin(std::string_view group) const {
  for (const auto& p : plugins)
    if (p->group() == group) return p.get();
  return nullptr;
}

std::string json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Shell::emit(std::string_view event, const nlohmann::json& payload) {
  if (!view) return;
  const std::string script = "window.__NIMBREL__&&window.__NIMBREL__._emit(" + json_text(std::string(event)) + "," +
                             json_text(payload) + ")";
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// ---- description on its own thread ----

namespace {

constexpr size_t kStartupStack = 8 * 1024 * 1024;

struct DescriptionJob {
  AppDescription description;
  bool failed = false;
};

void* build_description(void* arg) {
  pthread_setname_np(pthread_self(), "startup");
  auto* job = static_cast<DescriptionJob*>(arg);
  try {
    job->description = generated_context();
  } catch (...) {
    job->failed = true;
  }
  return nullptr;
}

}  // namespace

AppDescription build_description_on_startup_thread() {
  DescriptionJob job;
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0) throw StartupFailure("unable to create thread with 8MiB stack");
  const bool created = pthread_attr_setstacksize(&attr, kStartupStack) == 0 &&
                       pthread_create(&thread, &attr, build_description, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!created) throw StartupFailure("unable to create thread with 8MiB stack");
  pthread_join(thread, nullptr);
  if (job.failed) throw StartupFailure("the generated application description panicked during its creation");
  return std::move(job.description);
}

// ---- builder ----

AppBuilder::AppBuilder() : shell_(std::make_unique<Shell>()) {
  if (sodium_init() < 0) throw StartupFailure("error while building the application: no system random source");
  shell_->invoke_key = random_invoke_key();
  shell_->plugins.push_back(window_commands());
  shell_->plugins.push_back(event_commands());
  shell_->plugins.push_back(app_commands());
#ifdef NIMBREL_TEST_BUILD
  shell_->plugins.push_back(test_commands());
#endif
}

AppBuilder::~AppBuilder() = default;

AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin) {
  shell_->plugins.push_back(std::move(plugin));
  return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
  shell_->setup = std::move(hook);
  return *this;
}

AppBuilder& AppBuilder::invoke_handler(CommandHandler handler) {
  shell_->handler = handler;
  return *this;
}

namespace {

// With no session bus, GLib and the accessibility bridge would start one on the program's behalf
// (dbus-launch's autolaunch), and on it a keyring daemon and the accessibility helpers, all of
// which outlive the program. A session without a bus has no keyring to keep anything in anyway:
// an address that no library can reach keeps them from starting anything.
void use_only_an_existing_session_bus() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat bus;
  if (runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode)) return;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace

App AppBuilder::build(AppDescription description) {
  use_only_an_existing_session_bus();
  // GTK is given no arguments: the program's command line is not the toolkit's either.
  if (!gtk_init_check(nullptr, nullptr))
    throw StartupFailure("error while building the application: failed to open a display (no display available)");
  choose_painting(gdk_display_get_default());
  g_set_prgname("nimbrel-app");
  g_set_application_name(description.product_name.c_str());
  shell_->folders = AppFolders{
      .data = std::filesystem::path(g_get_user_data_dir()) / description.identifier,
      .cache = std::filesystem::path(g_get_user_cache_dir()) / description.identifier,
      .config = std::filesystem::path(g_get_user_config_dir()) / description.identifier,
  };
  shell_->description = std::move(description);
  return App(std::move(shell_));
}

// ---- running ----

App::App(std::unique_ptr<Shell> shell) : shell_(std::move(shell)) {}
App::App(App&&) noexcept = default;
App::~App() = default;

namespace {

// The loop's first event: the window, the plugins' restore, the web view, the set-up hook, and
// only then the first page request.
gboolean on_ready(gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  try {
    create_main_window(shell);
    create_web_view(shell);
    if (shell.setup) shell.setup(shell.folders);
  } catch (const std::exception& e) {
    fail_process(std::string("Failed to setup app: ") + e.what());
  }
  if (shell.on_event) shell.on_event(RunEvent::Ready);
  load_entry_page(shell);
  return G_SOURCE_REMOVE;
}

}  // namespace

int App::run(const RunEventCallback& on_event) {
  shell_->on_event = on_event;
  g_idle_add_full(G_PRIORITY_HIGH, on_ready, shell_.get(), nullptr);
  // A logout or Ctrl+C ends the loop like a closed window, so the exit clean-up below still runs.
  const QuitOnSignals quit_on_signals([] { gtk_main_quit(); });
  gtk_main();
  for (const auto& p : shell_->plugins) p->on_exit(*shell_);
  if (on_event) on_event(RunEvent::Exit);
  return 0;
}

}  // namespace nimbrel::platform
