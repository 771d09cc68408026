// Window "main": a GTK window whose only content is the web view. Without a system title bar the
// window still uses client-side decorations, so it keeps its shadow and resize borders; the page
// draws the title bar and marks where a press moves the window.
#include <algorithm>
#include <filesystem>
#include <iterator>

#include "platform/shell.h"

namespace nimbrel::platform {

namespace {

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  // A page that listens decides: it either holds the close back or destroys the window itself.
  if (!shell.has_listener(kCloseRequestedEvent)) return FALSE;
  shell.emit(kCloseRequestedEvent, nullptr);
  return TRUE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  shell.window = nullptr;
  shell.view = nullptr;
  gtk_main_quit();
}

void on_size_allocate(GtkWidget* widget, GdkRectangle*, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
  if (width != shell.last_width || height != shell.last_height) {
    shell.last_width = width;
    shell.last_height = height;
    const int scale = gtk_widget_get_scale_factor(widget);
    shell.emit(kResizedEvent, {{"width", width * scale}, {"height", height * scale}});
  }
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  shell.minimized = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  return FALSE;
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  shell.last_press = ButtonPress{event->button, int(event->x_root), int(event->y_root), event->time, true};
  return FALSE;
}

void on_web_view_close(WebKitWebView*, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  if (shell.window) gtk_widget_destroy(GTK_WIDGET(shell.window));
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A new document starts without subscriptions.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<Shell*>(data)->listeners.clear();
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string_view u = uri ? uri : "";
  // The window shows the program's own pages only; links elsewhere go through the opener. The
  // decision does not tell a frame from the window, so about:blank and about:srcdoc are refused to
  // both: a frame then keeps the empty document it starts with (the page has no frames).
  if (u.starts_with("app://localhost/") || u == "app://localhost") return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void on_page_lost_response(GtkDialog* dialog, gint response, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (response == GTK_RESPONSE_ACCEPT && shell.view)
    load_entry_page(shell);
  else if (shell.window)
    gtk_widget_destroy(GTK_WIDGET(shell.window));
}

// The page and its unsaved work went with its process; the window still shows the last frame it
// drew, which answers nothing, and the title bar with the window's controls is the page's own.
// Its subscriptions went too: a close request is no longer held back for a page that cannot answer.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  shell.listeners.clear();
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || !shell.window) return;
  GtkWidget* dialog = gtk_message_dialog_new(shell.window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "The page stopped working");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog), "%s",
      reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
          ? "It ran out of memory. Changes since the last save are lost. Reload shows the start page, where you can open the project again."
          : "Changes since the last save are lost. Reload shows the start page, where you can open the project again.");
  gtk_window_set_title(GTK_WINDOW(dialog), shell.description.product_name.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Close", GTK_RESPONSE_CLOSE, "_Reload", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  g_signal_connect(dialog, "response", G_CALLBACK(on_page_lost_response), &shell);
  gtk_widget_show(GTK_WIDGET(shell.window));
  gtk_widget_show(dialog);
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  // The clipboard functions fall back to the web view's own clipboard when the plugin fails.
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
    webkit_permission_request_allow(request);
    return TRUE;
  }
  webkit_permission_request_deny(request);
  return TRUE;
}

// WebKit's allow-list patterns are "scheme://host/path" and never match an address that names a
// port, so the port is left out. Empty when the address cannot be read: nothing is let through.
std::string cors_pattern(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return {};
  char* text = g_uri_join(G_URI_FLAGS_NONE, g_uri_get_scheme(uri), nullptr, g_uri_get_host(uri), -1,
                          g_uri_get_path(uri), nullptr, nullptr);
  std::string pattern = text ? text : "";
  g_free(text);
  g_uri_unref(uri);
  return pattern;
}

// The page's policy holds what a page loads, not the connections WebKit opens before any load: a
// preconnect link or a server's early hint opens one to whatever address it names, and a
// dns-prefetch link asks the resolver for whatever name it holds. Only the update feed's fetch
// may reach outside the program.
void turn_off_connection_hints(WebKitSettings* settings) {
  static constexpr std::string_view kHints[] = {"LinkPreconnect", "LinkPreconnectEarlyHints", "LinkDNSPrefetch"};
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (std::ranges::find(kHints, std::string_view(webkit_feature_get_identifier(feature))) != std::end(kHints))
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
  }
  webkit_feature_list_unref(features);
}

void set_default_icon(const Shell& shell) {
  const auto png = load_embedded_asset(shell.description.assets, "/favicon.png");
  if (!png) return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png->data()), png->size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr))
    gtk_window_set_default_icon(gdk_pixbuf_loader_get_pixbuf(loader));
  g_object_unref(loader);
}

}  // namespace

void create_main_window(Shell& shell) {
  const WindowDescription& d = shell.description.main_window;
  set_default_icon(shell);
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!widget) throw std::runtime_error("window \"main\" could not be created");
  shell.window = GTK_WINDOW(widget);
  gtk_window_set_title(shell.window, d.title.c_str());
  gtk_window_set_role(shell.window, d.label.c_str());
  gtk_window_set_default_size(shell.window, d.width, d.height);
  shell.decorated = d.decorations;
  // An empty title bar that is never shown: client-side decorations without a title bar.
  if (!d.decorations) gtk_window_set_titlebar(shell.window, gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));

  // Without a compositor the decorations are a solid frame around the content: keep it in the
  // page's background colour instead of the theme's.
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css,
                                  "window.solid-csd { background-color: #131210; }"
                                  "window.solid-csd decoration { background-color: #131210; border-color: #2a2724; box-shadow: none; }",
                                  -1, nullptr);
  gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(widget), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);

  g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete), &shell);
  g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), &shell);
  // After the allocation, so that the window reports its new size.
  g_signal_connect_after(widget, "size-allocate", G_CALLBACK(on_size_allocate), &shell);
  g_signal_connect(widget, "window-state-event", G_CALLBACK(on_window_state), &shell);

  for (const auto& p : shell.plugins) p->on_window_created(shell);
}

void create_web_view(Shell& shell) {
  const auto& folders = shell.folders;
  std::error_code ec;
  std::filesystem::create_directories(folders.data, ec);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", folders.data.c_str(), "base-cache-directory", (folders.cache / "webkit").c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  if (!context) throw std::runtime_error("the web view's context could not be created");
  shell.context = context;
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
#ifdef NIMBREL_TEST_BUILD
  use_test_update_feed(shell.description);
#endif
  // After the test build's feed is known: the page's policy names it.
  register_uri_schemes(shell, context);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  install_command_channel(shell, content);

  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-developer-extras", FALSE, "javascript-can-access-clipboard", TRUE, "enable-back-forward-navigation-gestures",
      FALSE, "enable-smooth-scrolling", TRUE, nullptr);
  turn_off_connection_hints(settings);

  bool automation = false;
#ifdef NIMBREL_TEST_BUILD
  allow_automation(shell, context);
  automation = true;
  // The page's console goes to standard output, where a failing end-to-end test can show it.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
#endif
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, "settings", settings, "is-controlled-by-automation",
                                            automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  if (!view) throw std::runtime_error("the web view could not be created");
  shell.view = WEBKIT_WEB_VIEW(view);
  // The feed's server does not name the page's app:// origin as allowed; only its one address
  // is let through the cross-origin check.
  const std::string feed_pattern = cors_pattern(shell.description.update_feed_url);
  const char* const cors_allowlist[] = {feed_pattern.c_str(), nullptr};
  webkit_web_view_set_cors_allowlist(shell.view, feed_pattern.empty() ? nullptr : cors_allowlist);

  const WindowDescription& d = shell.description.main_window;
  // The minimum size lives on the content, so that it holds with or without decorations.
  gtk_widget_set_size_request(view, d.min_width, d.min_height);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), &shell);
  g_signal_connect(view, "close", G_CALLBACK(on_web_view_close), &shell);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &shell);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), &shell);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &shell);
  gtk_container_add(GTK_CONTAINER(shell.window), view);
  gtk_widget_show(view);
  // The native window exists from here on, still unmapped until the page shows it.
  gtk_widget_realize(GTK_WIDGET(shell.window));
}

void load_entry_page(Shell& shell) {
  const std::string& page = shell.description.main_window.entry_page;
  const std::string entry = std::string(kAppOrigin) + (page == "/index.html" ? std::string("/") : page);
  webkit_web_view_load_uri(shell.view, entry.c_str());
}

// ---- the framework's window commands ----

namespace {

nlohmann::json size_json(int w, int h, int scale) { return {{"width", w * scale}, {"height", h * scale}}; }
nlohmann::json position_json(int x, int y, int scale) { return {{"x", x * scale}, {"y", y * scale}}; }

bool handle_window_command(Shell& shell, std::string_view command, const ArgReader& args, const Reply& reply) {
  if (const auto* label = args.optional_value("label"); label && *label != shell.description.main_window.label) {
    reply->reject("window not found");
    return true;
  }
  GtkWindow* window = shell.window;
  if (!window) {
    reply->reject("window not found");
    return true;
  }
  GtkWidget* widget = GTK_WIDGET(window);
  const int scale = gtk_widget_get_scale_factor(widget);
  const auto done = [&] { reply->resolve("null"); };
  const auto answer = [&](const nlohmann::json& v) { reply->resolve(json_text(v)); };

  if (command == "show") {
    gtk_widget_show(widget);
    gtk_window_present(window);
    done();
  } else if (command == "set_title") {
    gtk_window_set_title(window, args.text("value").c_str());
    done();
  } else if (command == "minimize") {
    gtk_window_iconify(window);
    done();
  } else if (command == "toggle_maximize" || command == "internal_toggle_maximize") {
    if (gtk_window_is_maximized(window))
      gtk_window_unmaximize(window);
    else
      gtk_window_maximize(window);
    done();
  } else if (command == "close") {
    gtk_window_close(window);
    done();
  } else if (command == "destroy") {
    done();  // answered first: the page goes with the window
    gtk_widget_destroy(widget);
  } else if (command == "start_dragging") {
    const ButtonPress& p = shell.last_press;
    if (!p.known) {
      reply->reject("no mouse button is held down");
      return true;
    }
    gtk_window_begin_move_drag(window, int(p.button), p.root_x, p.root_y, p.time);
    done();
  } else if (command == "is_maximized") {
    answer(bool(gtk_window_is_maximized(window)));
  } else if (command == "is_minimized") {
    answer(shell.minimized);
  } else if (command == "is_visible") {
    answer(bool(gtk_widget_get_visible(widget)));
  } else if (command == "is_fullscreen") {
    GdkWindow* g = gtk_widget_get_window(widget);
    answer(g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_FULLSCREEN) != 0);
  } else if (command == "is_decorated") {
    answer(shell.decorated);
  } else if (command == "is_focused") {
    answer(bool(gtk_window_is_active(window)));
  } else if (command == "is_resizable" || command == "is_maximizable" || command == "is_minimizable" ||
             command == "is_closable" || command == "is_enabled") {
    answer(true);
  } else if (command == "is_always_on_top") {
    answer(false);
  } else if (command == "title") {
    answer(std::string(gtk_window_get_title(window) ? gtk_window_get_title(window) : ""));
  } else if (command == "scale_factor") {
    answer(scale);
  } else if (command == "inner_size" || command == "outer_size") {
    int w = 0, h = 0;
    gtk_window_get_size(window, &w, &h);
    answer(size_json(w, h, scale));
  } else if (command == "inner_position" || command == "outer_position") {
    int x = 0, y = 0;
    gtk_window_get_position(window, &x, &y);
    answer(position_json(x, y, scale));
  } else {
    return false;
  }
  return true;
}

bool handle_event_command(Shell& shell, std::string_view command, const ArgReader& args, const Reply& reply) {
  if (command != "listen" && command != "unlisten" && command != "emit" && command != "emit_to") return false;
  const std::string name = args.text("event");
  const auto value_of = [&](const char* key) {
    const auto* v = args.optional_value(key);
    return v ? *v : nlohmann::json();
  };
  if (command == "listen") {
    ++shell.listeners[name];
    reply->resolve(json_text(value_of("handler")));
  } else if (command == "unlisten") {
    auto it = shell.listeners.find(name);
    if (it != shell.listeners.end() && it->second > 0) --it->second;
    reply->resolve("null");
  } else if (command == "emit" || command == "emit_to") {
    shell.emit(name, value_of("payload"));
    reply->resolve("null");
  } else {
    return false;
  }
  return true;
}

bool handle_app_command(Shell& shell, std::string_view command, const Reply& reply) {
  if (command == "version" || command == "shell_version") {
    reply->resolve(json_text(shell.description.version));
  } else if (command == "identifier") {
    reply->resolve(json_text(shell.description.identifier));
  } else if (command == "supports_multiple_windows") {
    reply->resolve("false");
  } else {
    return false;
  }
  return true;
}

// The framework's own groups, registered like the plugins.
class WindowCommands final : public Plugin {
 public:
  std::string_view group() const override { return "window"; }
  bool handle(Shell& shell, std::string_view command, const ArgReader& args, const Reply& reply) override {
    return handle_window_command(shell, command, args, reply);
  }
};

class EventCommands final : public Plugin {
 public:
  std::string_view group() const override { return "event"; }
  bool handle(Shell& shell, std::string_view command, const ArgReader& args, const Reply& reply) override {
    return handle_event_command(shell, command, args, reply);
  }
};

class AppCommands final : public Plugin {
 public:
  std::string_view group() const override { return "app"; }
  bool handle(Shell& shell, std::string_view command, const ArgReader&, const Reply& reply) override {
    return handle_app_command(shell, command, reply);
  }
};

}  // namespace

std::unique_ptr<Plugin> window_commands() { return std::make_unique<WindowCommands>(); }
std::unique_ptr<Plugin> event_commands() { return std::make_unique<EventCommands>(); }
std::unique_ptr<Plugin> app_commands() { return std::make_unique<AppCommands>(); }

}  // namespace nimbrel::platform
