// Test build only: WebDriver automation of the one web view, the commands with which the
// end-to-end tests answer native file dialogs and learn the invoke key, and the update feed
// address they choose. The release build compiles none of this.
#ifdef NIMBREL_TEST_BUILD
#include <cstdlib>
#include <utility>

#include "platform/shell.h"

namespace nimbrel::platform {

namespace {

nlohmann::json command_times = nlohmann::json::array();

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<Shell*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "nimbrel-app");
  webkit_application_info_set_version(info, 0, 1, 1);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), &shell);
}

}  // namespace

void allow_automation(Shell& shell, WebKitWebContext* context) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &shell);
}

void use_test_update_feed(AppDescription& description) {
  if (const char* feed = std::getenv("NIMBREL_TEST_UPDATE_FEED_URL"); feed && *feed) description.update_feed_url = feed;
}

namespace {

class TestCommands final : public Plugin {
 public:
  std::string_view group() const override { return "test"; }

  bool handle(Shell& shell, std::string_view command, const ArgReader& args, const Reply& reply) override {
    if (command == "answer_dialogs") {
      const auto* answers = args.optional_value("answers");
      if (!answers || !answers->is_array()) throw InvalidArgument("answers", "expected an array");
      queue_dialog_answers(*answers);
      reply->resolve("null");
      return true;
    }
    if (command == "asked_dialogs") {
      reply->resolve(json_text(take_asked_dialogs()));
      return true;
    }
    // The tests frame requests that the page's bridge never sends, to show how the channel reads
    // them past the key.
    if (command == "invoke_key") {
      reply->resolve(json_text(shell.invoke_key));
      return true;
    }
    if (command == "command_times") {
      reply->resolve(json_text(take_command_times()));
      return true;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<Plugin> test_commands() { return std::make_unique<TestCommands>(); }

void record_command_time(std::string_view name, double ms) {
  command_times.push_back({{"name", name}, {"ms", ms}});
}

nlohmann::json take_command_times() {
  return std::exchange(command_times, nlohmann::json::array());
}

}  // namespace nimbrel::platform
#endif
