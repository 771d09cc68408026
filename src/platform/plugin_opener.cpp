// Link opener: the system's default handler for mailto, tel, http and https addresses, and the
// file manager for "show in folder".
#include <filesystem>

#include "platform/shell.h"

namespace nimbrel::platform {

namespace {

bool url_in_scope(const std::string& url) {
  char* scheme = g_uri_parse_scheme(url.c_str());
  if (!scheme) return false;
  gchar* lower = g_ascii_strdown(scheme, -1);
  const std::string s = lower;
  g_free(lower);
  g_free(scheme);
  return s == "mailto" || s == "tel" || s == "http" || s == "https";
}

// Holds a copy of the reply on the heap until the asynchronous launch finishes; on_launched
// deletes it.
struct LaunchJob {
  Reply reply;
};

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<LaunchJob> job(static_cast<LaunchJob*>(data));
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    job->reply->resolve("null");
    return;
  }
  // The fallback message covers a failure that reports no GError.
  job->reply->reject(error ? error->message : "The address could not be opened.");
  g_clear_error(&error);
}

void launch(const std::string& uri, const Reply& reply) {
  g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, on_launched, new LaunchJob{reply});
}

// The job pairs the reply with the URI of the item's folder, used when the file manager call
// fails.
void on_shown(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::pair<Reply, std::string>> job(static_cast<std::pair<Reply, std::string>*>(data));
  GError* error = nullptr;
  GVariant* ret = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (ret) {
    g_variant_unref(ret);
    job->first->resolve("null");
    return;
  }
  // The bus error is not reported; the folder fallback answers the reply instead.
  g_clear_error(&error);
  // No file manager answers on the bus: open the folder that holds the item instead.
  launch(job->second, job->first);
}

class OpenerPlugin final : public Plugin {
 public:
  std::string_view group() const override { return "opener"; }

  bool handle(Shell&, std::string_view command, const ArgReader& args, const Reply& reply) override {
    if (command == "open_url") {
      const std::string url = args.text("url");
      if (!url_in_scope(url))
        reply->reject("Not allowed to open url " + url);
      else
        launch(url, reply);
      return true;
    }
    if (command == "reveal_item_in_dir") {
      reveal(std::filesystem::path(args.text("path")), reply);
      return true;
    }
    return false;
  }

 private:
  // Only an absolute path that exists is accepted. The item is shown through the file manager's
  // ShowItems call on the session bus with a five-second timeout, and the parent folder is opened
  // with the default handler when the bus or the item's URI is unavailable or the call fails.
  static void reveal(const std::filesystem::path& item, const Reply& reply) {
    std::error_code ec;
    if (!item.is_absolute() || !std::filesystem::exists(item, ec)) {
      reply->reject("The path " + item.string() + " does not exist.");
      return;
    }
    char* item_uri = g_filename_to_uri(item.c_str(), nullptr, nullptr);
    char* folder_uri = g_filename_to_uri(item.parent_path().c_str(), nullptr, nullptr);
    // Allocated before branching: the fallback branch frees it right away, and the bus branch
    // passes it to on_shown, which frees it.
    auto* job = new std::pair<Reply, std::string>(reply, folder_uri ? folder_uri : "");
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus || !item_uri) {
      std::unique_ptr<std::pair<Reply, std::string>> owned(job);
      launch(owned->second, reply);
    } else {
      const char* uris[] = {item_uri, nullptr};
      g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                             "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                             G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_shown, job);
    }
    // g_variant_new copied the URI strings, so they can be freed while the call is still pending.
    if (bus) g_object_unref(bus);
    g_free(item_uri);
    g_free(folder_uri);
  }
};

}  // namespace

std::unique_ptr<Plugin> opener_plugin() { return std::make_unique<OpenerPlugin>(); }

}  // namespace nimbrel::platform
