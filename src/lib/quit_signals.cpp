/*
 * Watches SIGTERM, SIGINT and SIGHUP through GLib and calls the stored function on each; the
 * destructor removes every watch.
 */
#include "lib/quit_signals.h"

#include <glib-unix.h>
#include <signal.h>

#include <utility>

namespace nimbrel {

QuitOnSignals::QuitOnSignals(std::function<void()> quit) : quit_(std::move(quit)) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sources_.push_back(g_unix_signal_add(signal, &on_signal, this));
}

QuitOnSignals::~QuitOnSignals() {
  for (const unsigned source : sources_) g_source_remove(source);
}

int QuitOnSignals::on_signal(void* data) {
  static_cast<QuitOnSignals*>(data)->quit_();
  // Continuing keeps the watch, so a repeated signal calls quit again.
  return G_SOURCE_CONTINUE;
}

}  // namespace nimbrel
