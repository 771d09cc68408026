// Plain-text clipboard.
#include "platform/shell.h"

namespace nimbrel::platform {

namespace {

// Takes ownership of the Reply that read_text allocated for the asynchronous request, so it is
// freed after answering on every path; a null text means the clipboard was empty or held nothing
// convertible to text.
void on_text(GtkClipboard*, const gchar* text, gpointer data) {
  std::unique_ptr<Reply> reply(static_cast<Reply*>(data));
  if (!text) {
    (*reply)->reject("The clipboard contents were not available in the requested format or the clipboard is empty.");
    return;
  }
  (*reply)->resolve(json_text(std::string(text)));
}

class ClipboardPlugin final : public Plugin {
 public:
  std::string_view group() const override { return "clipboard-manager"; }

  bool handle(Shell&, std::string_view command, const ArgReader& args, const Reply& reply) override {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (command == "read_text") {
      // The request finishes later, so the reply is copied to the heap and handed to on_text,
      // which deletes it.
      gtk_clipboard_request_text(clipboard, on_text, new Reply(reply));
      return true;
    }
    if (command == "write_text") {
      const std::string s = args.text("text");
      // The length is passed explicitly, so the clipboard gets exactly the bytes of the argument.
      gtk_clipboard_set_text(clipboard, s.data(), int(s.size()));
      // Hands the text to a running clipboard manager, so it stays available after the program
      // exits.
      gtk_clipboard_store(clipboard);
      reply->resolve("null");
      return true;
    }
    // Any other command is reported as unknown to the caller.
    return false;
  }
};

}  // namespace

std::unique_ptr<Plugin> clipboard_plugin() { return std::make_unique<ClipboardPlugin>(); }

}  // namespace nimbrel::platform
