// Test build only: WebDriver automation of the one web view, and the commands with which the
// end-to-end tests answer native file dialogs. The release build compiles none of this.
#ifdef NIMBREL_TEST_BUILD
#include "platform/shell.h"

namespace nimbrel::platform {

namespace {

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

bool handle_test_command(Shell&, std::string_view command, const nlohmann::json& args, const Reply& reply) {
  if (command == "answer_dialogs") {
    const auto answers = args.value("answers", nlohmann::json());
    if (!answers.is_array()) {
      reply->reject("invalid args `answers` for command `answer_dialogs`: expected an array");
      return true;
    }
    queue_dialog_answers(answers);
    reply->resolve("null");
    return true;
  }
  if (command == "asked_dialogs") {
    reply->resolve(json_text(take_asked_dialogs()));
    return true;
  }
  return false;
}

}  // namespace nimbrel::platform
#endif
