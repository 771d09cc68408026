#pragma once
// The running shell: window "main", its web view and what the channel and the plugins share.
// Internal to the shell layer (GTK and WebKit types).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/project/project_file.h"
#include "platform/app.h"
#include "platform/plugin.h"
#include "platform/reply.h"

namespace nimbrel::platform {

// Event names the page's bridge listens to.
inline constexpr std::string_view kCloseRequestedEvent = "nimbrel://close-requested";
inline constexpr std::string_view kResizedEvent = "nimbrel://resize";

// The last mouse-button press on the web view; a drag region asks to move the window with it.
struct ButtonPress {
  guint button = 0;
  gint root_x = 0, root_y = 0;
  guint32 time = 0;
  bool known = false;
};

struct Shell {
  AppDescription description;
  AppFolders folders;
  std::string invoke_key;  // 20 characters of Z85 text
  std::string page_policy;  // the Content-Security-Policy of every page response
  // Every framework command group: the framework's own first, then the plugins in their order.
  std::vector<std::unique_ptr<Plugin>> plugins;
  SetupHook setup;
  CommandHandler handler = nullptr;
  RunEventCallback on_event;

  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitWebContext* context = nullptr;
  bool decorated = false;  // a system title bar instead of the page's own
  bool minimized = false;
  int last_width = 0, last_height = 0;
  ButtonPress last_press;
  std::map<std::string, int, std::less<>> listeners;  // event name → subscriptions of the page

  bool has_listener(std::string_view event) const {
    const auto it = listeners.find(event);
    return it != listeners.end() && it->second > 0;
  }
  // Delivers an event to the page's listeners.
  void emit(std::string_view event, const nlohmann::json& payload);
  // The registry of framework command groups: the group of that name, or null.
  Plugin* plugin(std::string_view group) const;
};

// Paints the web view on the CPU where the display's GL is a software rasteriser, unless the user
// chose through WebKit's own variable. Runs before the web view's context is created.
void choose_painting(GdkDisplay* display);
// Creates window "main" (hidden) and lets the plugins restore their state into it.
void create_main_window(Shell& shell);
// Creates the web view inside window "main", with its data folder and the two schemes.
void create_web_view(Shell& shell);
// Loads the window's entry page into the web view.
void load_entry_page(Shell& shell);
// The framework's own command groups: window, event, app.
std::unique_ptr<Plugin> window_commands();
std::unique_ptr<Plugin> event_commands();
std::unique_ptr<Plugin> app_commands();

// The command channel: the script injected at document start and the handler behind it.
void install_command_channel(Shell& shell, WebKitUserContentManager* manager);
// The origin of the program's own pages, served by the app:// scheme.
inline constexpr std::string_view kAppOrigin = "app://localhost";
// Where the page POSTs large requests on its own scheme, the request's text as the body and the
// invoke key in a header of its own: WebKit ends the program when asked for a body that holds a
// blob, which only a request with the key is known never to hold, since the bridge sends texts.
inline constexpr std::string_view kInvokePath = "/invoke";
inline constexpr const char* kInvokeKeyHeader = "Nimbrel-Invoke-Key";
inline constexpr std::string_view kInvalidKey = "Invalid invoke key";
inline constexpr std::string_view kDroppedRequest = "The request was dropped without an answer.";
// The largest request the page's bridge sends: a document at the project's limit, sent apart as
// it is, and its framing (the key, the command's name, the path beside it).
inline constexpr size_t kLargestRequest = kProjectEntryLimit + (1u << 20);
// Runs one request of the page, framed by the bridge script (see read_page_request), whichever
// way it came; a request without the key is refused before anything runs.
void run_page_request(Shell& shell, std::string_view message, const Reply& reply);
// The text an answer travels to the page as: the JSON envelope {ok, value} or {ok, error[,
// detail]}, so that a rejection reaches the page as the plain error text, or with a detail as an
// Error of that text; or "T" followed by a text answered as it is, which spares a large text
// escaping and a second parse.
std::string reply_text(PendingReply::Kind kind, const std::string& payload, const std::string& detail_json);
// The app:// scheme (embedded front end) and the asset:// scheme (the working folder's sprites only).
void register_uri_schemes(Shell& shell, WebKitWebContext* context);
// The Content-Security-Policy of the program's pages, made from the embedded entry page and the
// update feed's address.
std::string page_policy(const Shell& shell);

#ifdef NIMBREL_TEST_BUILD
// WebDriver may drive the one web view; the view must then be built for automation.
void allow_automation(Shell& shell, WebKitWebContext* context);
// The test build's own group ("plugin:test|..."), which the page may call without a grant.
std::unique_ptr<Plugin> test_commands();
// End-to-end tests serve the update feed themselves, each on a port of its own.
void use_test_update_feed(AppDescription& description);
// Answers for the next file dialogs (a path, or null for a cancelled dialog), in order.
void queue_dialog_answers(const nlohmann::json& answers);
// The dialogs asked for since the last call: kind, title, default path, folder choice, filters.
nlohmann::json take_asked_dialogs();
// The program commands' own times in milliseconds since the last call ([{name, ms}]), so that a
// benchmark can tell the back end's share of what the user waits for.
void record_command_time(std::string_view name, double ms);
nlohmann::json take_command_times();
#endif

std::string json_text(const nlohmann::json& value);

}  // namespace nimbrel::platform
