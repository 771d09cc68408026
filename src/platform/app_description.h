#pragma once
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "lib/embedded_assets.h"

namespace nimbrel::platform {

struct WindowDescription {
  std::string label;
  std::string title;
  std::string entry_page;  // path of the embedded front end the window opens
  int width = 0, height = 0;
  int min_width = 0, min_height = 0;
  bool visible = false;
  bool decorations = true;
};

// Everything fixed when the program is built: identity, the one window, the embedded front end and
// the framework commands the page may call.
struct AppDescription {
  std::string product_name;
  std::string version;
  std::string identifier;
  WindowDescription main_window;
  std::span<const EmbeddedAsset> assets;
  // The version feed: the one cross-origin address the page may read.
  std::string update_feed_url;
  std::unordered_set<std::string_view> allowed_framework_commands;
};

// Built once per process, on the start-up thread.
AppDescription generated_context();

// The framework commands granted to window "main", sorted by text.
std::span<const std::string_view> granted_framework_commands();

}  // namespace nimbrel::platform
