// Window-state: the window's geometry, kept in a JSON file in the roaming folder, restored when the
// window is created and written when the program exits. Visibility is never restored: the page
// shows the window.
#include <fstream>
#include <sstream>

#include "platform/shell.h"

namespace nimbrel::platform {

namespace {

// Serves both for a loaded file entry and for the live geometry in current_; a width or height of
// zero means no size was saved, and has_position tells absent x and y apart from a position of
// 0,0.
struct WindowGeometry {
  int width = 0, height = 0;
  int x = 0, y = 0;
  bool has_position = false;
  bool maximized = false;
  bool decorated = false;
  bool fullscreen = false;
};

// Rectangle overlap with each monitor: on a 1920x1080 monitor at 0,0, a window at x 1900 with
// width 800 overlaps, one at x 2000 does not. Without a default display no position is accepted.
bool on_some_monitor(int x, int y, int width, int height) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return false;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle area;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
    if (x < area.x + area.width && x + width > area.x && y < area.y + area.height && y + height > area.y) return true;
  }
  return false;
}

class WindowStatePlugin final : public Plugin {
 public:
  // `flags` is the default set of state parts, used by restore and by the save on exit;
  // `file_name` is relative to the config folder.
  WindowStatePlugin(unsigned flags, std::string file_name) : flags_(flags), file_name_(std::move(file_name)) {}

  std::string_view group() const override { return "window-state"; }

  // The handlers keep a raw pointer to this plugin, so it must outlive the window.
  void on_window_created(Shell& shell) override {
    // A move changes no allocation and a resize arrives as one: both are needed.
    g_signal_connect(shell.window, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect_after(shell.window, "size-allocate", G_CALLBACK(on_size_allocate), this);
    g_signal_connect(shell.window, "window-state-event", G_CALLBACK(on_state), this);
    g_signal_connect(shell.window, "delete-event", G_CALLBACK(on_delete), this);
    restore(shell, flags_);
  }

  void on_exit(Shell& shell) override { save(shell, flags_); }

  bool handle(Shell& shell, std::string_view command, const ArgReader& args, const Reply& reply) override {
    // Flags given with a command replace the default for that command only.
    const unsigned flags = args.optional_u32("flags").value_or(flags_);
    if (command == "filename") {
      reply->resolve(json_text(file_name_));
    } else if (command == "save_window_state") {
      // Captures first, so the file gets the geometry of this moment rather than of the last
      // signal.
      if (shell.window) capture(shell.window);
      save(shell, flags);
      reply->resolve("null");
    } else if (command == "restore_state") {
      // A live restore resizes the shown window and never changes its decorations.
      if (shell.window) apply(shell, load(shell), flags, true);
      reply->resolve("null");
    } else {
      return false;
    }
    return true;
  }

 private:
  std::filesystem::path file(const Shell& shell) const { return shell.folders.config / file_name_; }

  // A missing file, JSON that does not parse to an object, or no entry for the main window's label
  // yields nullopt; a key of the wrong type keeps its default.
  std::optional<WindowGeometry> load(const Shell& shell) const {
    std::ifstream in(file(shell));
    if (!in) return std::nullopt;
    const auto all = nlohmann::json::parse(in, nullptr, false);
    if (!all.is_object() || !all.contains(shell.description.main_window.label)) return std::nullopt;
    const auto& j = all[shell.description.main_window.label];
    if (!j.is_object()) return std::nullopt;
    WindowGeometry g;
    const auto number = [&](const char* k, int& out) {
      if (j.contains(k) && j[k].is_number_integer()) out = j[k].get<int>();
    };
    const auto flag = [&](const char* k, bool& out) {
      if (j.contains(k) && j[k].is_boolean()) out = j[k].get<bool>();
    };
    number("width", g.width);
    number("height", g.height);
    g.has_position = j.contains("x") && j.contains("y");
    number("x", g.x);
    number("y", g.y);
    flag("maximized", g.maximized);
    flag("decorated", g.decorated);
    flag("fullscreen", g.fullscreen);
    return g;
  }

  // Seeds current_ from the window description, so a save before any capture writes the configured
  // size and decoration.
  void restore(Shell& shell, unsigned flags) {
    const auto saved = load(shell);
    // Until the window reports its own geometry, the file's values (or the defaults) stand.
    current_.width = shell.description.main_window.width;
    current_.height = shell.description.main_window.height;
    current_.decorated = shell.decorated;
    if (saved) apply(shell, saved, flags, false);
  }

  void apply(Shell& shell, const std::optional<WindowGeometry>& saved, unsigned flags, bool live) {
    if (!saved) return;
    const WindowDescription& d = shell.description.main_window;
    GtkWindow* w = shell.window;
    // Decorations change only at creation: an empty box as titlebar removes the title bar, and
    // nullptr puts the default one back.
    if ((flags & kStateDecorations) && saved->decorated != shell.decorated && !live) {
      shell.decorated = saved->decorated;
      gtk_window_set_titlebar(w, saved->decorated ? nullptr : gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
      current_.decorated = saved->decorated;
    }
    if ((flags & kStateSize) && saved->width > 0 && saved->height > 0) {
      // The saved size is raised to the window's minimum: a saved 200x150 with a minimum of
      // 400x300 becomes 400x300.
      const int width = std::max(saved->width, d.min_width), height = std::max(saved->height, d.min_height);
      if (live)
        gtk_window_resize(w, width, height);
      else
        gtk_window_set_default_size(w, width, height);
      current_.width = width;
      current_.height = height;
    }
    // The overlap test uses current_, which by now holds the size just applied.
    if ((flags & kStatePosition) && saved->has_position &&
        on_some_monitor(saved->x, saved->y, current_.width, current_.height)) {
      gtk_window_move(w, saved->x, saved->y);
      current_.x = saved->x;
      current_.y = saved->y;
      current_.has_position = true;
    }
    // Maximising and fullscreen come after the size, so the restored normal size stays underneath
    // them.
    if ((flags & kStateMaximized) && saved->maximized) gtk_window_maximize(w);
    if ((flags & kStateFullscreen) && saved->fullscreen) gtk_window_fullscreen(w);
  }

  // The normal geometry is taken only while the window is neither maximised nor fullscreen, so
  // that a maximised window comes back to its old size when restored.
  void capture(GtkWindow* w) {
    // A window without a GdkWindow yet reports no state bits and is treated as a normal window.
    GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w));
    const GdkWindowState state = g ? gdk_window_get_state(g) : GdkWindowState(0);
    current_.maximized = state & GDK_WINDOW_STATE_MAXIMIZED;
    current_.fullscreen = state & GDK_WINDOW_STATE_FULLSCREEN;
    if (current_.maximized || current_.fullscreen || (state & GDK_WINDOW_STATE_ICONIFIED)) return;
    gtk_window_get_size(w, &current_.width, &current_.height);
    // The position is only taken once the window is mapped; until then the previous position
    // stands.
    if (gtk_widget_get_mapped(GTK_WIDGET(w))) {
      gtk_window_get_position(w, &current_.x, &current_.y);
      current_.has_position = true;
    }
  }

  // Merges into the existing file, keeping entries for other labels; a file that does not parse to
  // an object is replaced. This window's entry is rewritten wholly, with only the parts the flags
  // select.
  void save(const Shell& shell, unsigned flags) const {
    nlohmann::json all = nlohmann::json::object();
    if (std::ifstream in(file(shell)); in) {
      all = nlohmann::json::parse(in, nullptr, false);
      if (!all.is_object()) all = nlohmann::json::object();
    }
    nlohmann::json j = nlohmann::json::object();
    if (flags & kStateSize) j["width"] = current_.width, j["height"] = current_.height;
    if ((flags & kStatePosition) && current_.has_position) j["x"] = current_.x, j["y"] = current_.y;
    if (flags & kStateMaximized) j["maximized"] = current_.maximized;
    if (flags & kStateDecorations) j["decorated"] = current_.decorated;
    if (flags & kStateFullscreen) j["fullscreen"] = current_.fullscreen;
    all[shell.description.main_window.label] = j;
    std::error_code ec;
    std::filesystem::create_directories(shell.folders.config, ec);
    std::ofstream out(file(shell), std::ios::trunc);
    out << all.dump();  // a failed write is ignored: the next start uses the defaults
  }

  // Each handler returns FALSE, so other handlers, including the default close, still run.
  static gboolean on_configure(GtkWidget* w, GdkEvent*, gpointer self) {
    static_cast<WindowStatePlugin*>(self)->capture(GTK_WINDOW(w));
    return FALSE;
  }
  static void on_size_allocate(GtkWidget* w, GdkRectangle*, gpointer self) {
    static_cast<WindowStatePlugin*>(self)->capture(GTK_WINDOW(w));
  }
  static gboolean on_state(GtkWidget* w, GdkEventWindowState*, gpointer self) {
    static_cast<WindowStatePlugin*>(self)->capture(GTK_WINDOW(w));
    return FALSE;
  }
  // Captures the last geometry while the window still exists, since on_exit runs after it is gone.
  static gboolean on_delete(GtkWidget* w, GdkEvent*, gpointer self) {
    static_cast<WindowStatePlugin*>(self)->capture(GTK_WINDOW(w));
    return FALSE;
  }

  unsigned flags_;
  std::string file_name_;
  // The latest known geometry, written by capture and apply and read by save.
  WindowGeometry current_;
};

}  // namespace

std::unique_ptr<Plugin> window_state_plugin(unsigned flags, std::string file_name) {
  return std::make_unique<WindowStatePlugin>(flags, std::move(file_name));
}

}  // namespace nimbrel::platform
