/*
 * Writes diagnostic lines to standard error without letting a broken pipe end the process. The
 * error loggers send the cause only to standard error and return the bare message. map_io_error
 * logs the same way, then appends a reader-facing sentence chosen from the error code.
 */
#include "lib/error_wording.h"

#include "lib/posix_file.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace nimbrel {

void write_diagnostic_line(std::string_view line) {
  // A write to a closed pipe raises SIGPIPE, which would end the process: hold it back for this
  // write and swallow it if it came.
  sigset_t pipe_only, previous;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  // This is checked before blocking: a SIGPIPE already pending belongs to the caller and stays
  // pending. Only one raised by this write is consumed.
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipe_only, &previous);

  std::string text(line);
  text += '\n';
  (void)write_all(STDERR_FILENO, text);

  if (!was_pending) {
    const timespec zero{0, 0};
    // With a zero timeout, each pending SIGPIPE is taken without waiting; the loop ends when none
    // is left.
    while (sigtimedwait(&pipe_only, nullptr, &zero) == SIGPIPE) {
    }
  }
  // Restores the mask the thread had before this call.
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

std::string log_error(std::string_view message, std::string_view cause) {
  std::string line = "[nmbr] ";
  line.append(message).append(" (").append(cause).append(")");
  write_diagnostic_line(line);
  return std::string(message);
}

std::string log_error(std::string_view message, const std::error_code& cause) {
  return log_error(message, os_error_text(cause));
}

std::string log_failure(std::string_view message, const Failure& failure) { return log_error(message, failure.cause); }

std::string_view io_error_sentence(const std::error_code& cause) {
  // Codes of other categories have no errno meaning, so they are matched only through the portable
  // conditions they map to.
  if (cause.category() != std::system_category() && cause.category() != std::generic_category()) {
    if (cause == std::errc::no_such_file_or_directory) return "The sprite folder is missing.";
    if (cause == std::errc::permission_denied) return "Access was denied.";
    return {};
  }
  switch (cause.value()) {
    case ENOSPC:
    case EDQUOT: return "The drive is out of space.";
    case EBUSY:
    case ETXTBSY: return "Another program has the file open.";
    case ENOENT:
    case ENOTDIR: return "The sprite folder is missing.";
    case EACCES:
    case EPERM: return "Access was denied.";
    default: return {};
  }
}

std::string map_io_error(std::string_view message, const std::error_code& cause) {
  // The raw cause is logged first; the returned text holds only the message and, when one applies,
  // the sentence, so EACCES gives "message Access was denied."
  log_error(message, cause);
  const auto sentence = io_error_sentence(cause);
  if (sentence.empty()) return std::string(message);
  return std::string(message) + " " + std::string(sentence);
}

}  // namespace nimbrel
