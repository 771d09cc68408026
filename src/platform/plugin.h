#pragma once
#include <string_view>

#include "lib/command_args.h"
#include "platform/reply.h"

namespace nimbrel::platform {

struct Shell;

// A group of framework commands ("plugin:<group>|<command>"): one of the plugins, or one of the
// framework's own groups (window, event, app), with hooks into the window's life. Hooks and
// commands run on the main thread.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view group() const = 0;
  // Window "main" exists but is not shown and has no web view yet.
  virtual void on_window_created(Shell&) {}
  // The event loop has ended; the window is gone.
  virtual void on_exit(Shell&) {}
  // Answers `reply` exactly once and returns true, or returns false when the group has no such
  // command. Arguments are read through `args`, whose InvalidArgument the channel turns into the
  // "invalid args" rejection.
  virtual bool handle(Shell& shell, std::string_view command, const ArgReader& args, const Reply& reply) = 0;
};

}  // namespace nimbrel::platform
