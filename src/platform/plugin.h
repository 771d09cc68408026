#pragma once
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/reply.h"

namespace nimbrel::platform {

struct Shell;

// A framework plugin: a group of "plugin:<group>|<command>" commands and hooks into the window's
// life. Hooks and commands run on the main thread.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view group() const = 0;
  // Window "main" exists but is not shown and has no web view yet.
  virtual void on_window_created(Shell&) {}
  // The event loop has ended; the window is gone.
  virtual void on_exit(Shell&) {}
  // Answers `reply` exactly once and returns true, or returns false when the group has no such command.
  virtual bool handle(Shell& shell, std::string_view command, const nlohmann::json& args, const Reply& reply) = 0;
};

}  // namespace nimbrel::platform
