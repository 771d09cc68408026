// Native file dialogs: open (a file or a folder) and save, with title, filters and default path.
// The test build can answer them from a queue the end-to-end tests fill, since no test can click
// in a native dialog.
#include <deque>
#include <filesystem>
#include <optional>

#include "platform/shell.h"

namespace nimbrel::platform {

namespace {

// These defaults (no title, no default path, open a file, no filters) are what a missing or
// wrongly typed option leaves in place.
struct DialogOptions {
  std::string title;
  std::string default_path;
  bool directory = false;
  nlohmann::json filters = nlohmann::json::array();
};

// The options are read leniently: a field of the wrong kind is left at its default.
DialogOptions read_options(const ArgReader& args) {
  DialogOptions o;
  // An absent or non-object "options" argument yields all defaults rather than an error.
  const auto* given = args.optional_value("options");
  if (!given || !given->is_object()) return o;
  const nlohmann::json& options = *given;
  if (options.contains("title") && options.at("title").is_string()) o.title = options.at("title");
  if (options.contains("defaultPath") && options.at("defaultPath").is_string()) o.default_path = options.at("defaultPath");
  if (options.contains("directory") && options.at("directory").is_boolean()) o.directory = options.at("directory");
  if (options.contains("filters") && options.at("filters").is_array()) o.filters = options.at("filters");
  return o;
}

#ifdef NIMBREL_TEST_BUILD
// Answers consumed front first, one per dialog request; a nullopt answers as a cancel (null).
std::deque<std::optional<std::string>> scripted_answers;
// Every request made in the test build, in order, until take_asked_dialogs drains it.
nlohmann::json asked = nlohmann::json::array();
#endif

// Each object in `filters` becomes one GtkFileFilter; non-object entries and non-string extensions
// are skipped, and the name is optional.
void add_filters(GtkFileChooser* chooser, const nlohmann::json& filters) {
  for (const auto& f : filters) {
    if (!f.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    const auto name = f.value("name", nlohmann::json());
    if (name.is_string()) gtk_file_filter_set_name(filter, name.get<std::string>().c_str());
    for (const auto& ext : f.value("extensions", nlohmann::json::array())) {
      if (!ext.is_string()) continue;
      const std::string e = ext;
      // A bare "*" is added as is, so it also matches files without any extension.
      if (e == "*") {
        gtk_file_filter_add_pattern(filter, "*");
        continue;
      }
      // Extensions match without regard to case.
      std::string pattern = "*.";
      // Letters become bracket pairs and other characters stay literal: "Json" gives
      // "*.[jJ][sS][oO][nN]", "tar.gz" gives "*.[tT][aA][rR].[gG][zZ]".
      for (char c : e) {
        if (g_ascii_isalpha(c))
          pattern += std::string("[") + char(g_ascii_tolower(c)) + char(g_ascii_toupper(c)) + "]";
        else
          pattern += c;
      }
      gtk_file_filter_add_pattern(filter, pattern.c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// An existing directory only sets the starting folder. Otherwise the parent folder is used when it
// exists; a save prefills the file name even if the file is absent, while an open selects the file
// only if it exists. Saving "/home/u/new.txt" starts in /home/u with "new.txt" typed in.
void apply_default_path(GtkFileChooser* chooser, const std::string& path, bool save) {
  if (path.empty()) return;
  namespace fs = std::filesystem;
  // Filesystem errors such as a denied permission make the checks false instead of throwing.
  std::error_code ec;
  const fs::path p(path);
  if (fs::is_directory(p, ec)) {
    gtk_file_chooser_set_current_folder(chooser, p.c_str());
    return;
  }
  if (p.has_parent_path() && fs::is_directory(p.parent_path(), ec))
    gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
  if (save && p.has_filename())
    gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
  else if (fs::exists(p, ec))
    gtk_file_chooser_set_filename(chooser, p.c_str());
}

// Allocated per shown dialog and owned by on_response, which releases both the reply copy and the
// dialog's reference.
struct DialogJob {
  GtkFileChooserNative* dialog;
  Reply reply;
};

// Any response other than accept, such as cancel or closing the dialog, answers null.
void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<DialogJob> job(static_cast<DialogJob*>(data));
  if (response == GTK_RESPONSE_ACCEPT) {
    char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (file) {
      job->reply->resolve(json_text(std::string(file)));
      g_free(file);
    }
  }
  job->reply->resolve("null");
  // Drops the reference gtk_file_chooser_native_new returned, which kept the dialog alive while it
  // was shown.
  g_object_unref(job->dialog);
}

class DialogPlugin final : public Plugin {
 public:
  std::string_view group() const override { return "dialog"; }

  bool handle(Shell& shell, std::string_view command, const ArgReader& args, const Reply& reply) override {
    if (command != "open" && command != "save") return false;
    const bool save = command == "save";
    const DialogOptions o = read_options(args);
#ifdef NIMBREL_TEST_BUILD
    // Recorded before any scripted answer is used, so tests can check the options even when no
    // dialog appears.
    asked.push_back({{"kind", save ? "save" : "open"},
                     {"title", o.title},
                     {"defaultPath", o.default_path},
                     {"directory", o.directory},
                     {"filters", o.filters}});
    // With the queue empty, the test build falls through to the real dialog.
    if (!scripted_answers.empty()) {
      const auto answer = scripted_answers.front();
      scripted_answers.pop_front();
      reply->resolve(answer ? json_text(*answer) : "null");
      return true;
    }
#endif
    // Save takes precedence over `directory`: a save request with directory set still opens a save
    // dialog.
    const GtkFileChooserAction action = save          ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                      : GTK_FILE_CHOOSER_ACTION_OPEN;
    const std::string title = !o.title.empty() ? o.title : save ? "Save File" : o.directory ? "Open Folder" : "Open File";
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(title.c_str(), shell.window, action, save ? "_Save" : "_Open", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // Restricting to local files keeps gtk_file_chooser_get_filename able to return a path.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // Filters are not applied when choosing a folder.
    if (!o.directory) add_filters(chooser, o.filters);
    apply_default_path(chooser, o.default_path, save);
    // The job is freed in on_response, the only place that answers a real dialog.
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), (new DialogJob{dialog, reply}));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> dialog_plugin() { return std::make_unique<DialogPlugin>(); }

#ifdef NIMBREL_TEST_BUILD
// A string answers with that path; any other JSON value queues a cancel.
void queue_dialog_answers(const nlohmann::json& answers) {
  for (const auto& a : answers) scripted_answers.push_back(a.is_string() ? std::optional(a.get<std::string>()) : std::nullopt);
}
// Returns the log and starts a new one, so each call sees only the dialogs asked since the
// previous call.
nlohmann::json take_asked_dialogs() {
  nlohmann::json out = std::move(asked);
  asked = nlohmann::json::array();
  return out;
}
#endif

}  // namespace nimbrel::platform
