#pragma once
// The ends a session or a terminal asks for: SIGTERM and SIGHUP (the desktop logging out) and
// SIGINT (Ctrl+C). Left to their default they end the process at once, past the clean-up that
// runs when the event loop ends; watched, each one calls `quit` from GLib's default main loop.
#include <functional>
#include <vector>

namespace nimbrel {

class QuitOnSignals {
 public:
  explicit QuitOnSignals(std::function<void()> quit);
  ~QuitOnSignals();
  QuitOnSignals(const QuitOnSignals&) = delete;
  QuitOnSignals& operator=(const QuitOnSignals&) = delete;

 private:
  static int on_signal(void* data);

  std::function<void()> quit_;
  std::vector<unsigned> sources_;
};

}  // namespace nimbrel
