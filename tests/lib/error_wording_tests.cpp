/*
 * Checks the two error-wording helpers. log_error writes one "[nmbr] message (detail)" line to
 * standard error and returns the message. map_io_error also logs, and returns the message with a
 * reason chosen from the OS error code. Standard error is redirected into a pipe to capture the
 * line, and a last test checks that the returned wording stays the same when standard error is
 * broken or closed.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "lib/error_wording.h"

namespace nimbrel {
namespace {

// Captures what is written to standard error while `fn` runs.
template <typename Fn>
std::string stderr_of(Fn fn) {
  int pipe_fds[2];
  EXPECT_EQ(pipe(pipe_fds), 0);
  const int saved = dup(STDERR_FILENO);
  dup2(pipe_fds[1], STDERR_FILENO);
  // Closing this write end leaves fd 2 as the pipe's only writer, so once fd 2 is restored the
  // read loop below reaches end of file instead of blocking.
  close(pipe_fds[1]);
  fn();
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(pipe_fds[0]);
  return out;
}

// Wraps a raw errno value as a system-category error code, the form map_io_error takes.
std::error_code os(int code) { return {code, std::system_category()}; }

TEST(ErrorWording, LogErrorWritesOneLineAndReturnsTheMessage) {
  std::string returned;
  EXPECT_EQ(stderr_of([&] { returned = log_error("Could not save the project.", "disk on fire"); }),
            "[nmbr] Could not save the project. (disk on fire)\n");
  EXPECT_EQ(returned, "Could not save the project.");
  // An empty detail still prints its parentheses.
  EXPECT_EQ(stderr_of([] { log_error("Could not open that project.", ""); }), "[nmbr] Could not open that project. ()\n");
}

TEST(ErrorWording, MapIoErrorNamesTheLikelyReason) {
  // Pairs of errno codes share a reason: out of space, file in use, folder missing or access
  // denied. Unlisted codes such as EIO leave the message bare.
  struct Case {
    int code;
    const char* result;
  } cases[] = {
      {ENOSPC, "Could not read that folder. The drive is out of space."},
      {EDQUOT, "Could not read that folder. The drive is out of space."},
      {EBUSY, "Could not read that folder. Another program has the file open."},
      {ETXTBSY, "Could not read that folder. Another program has the file open."},
      {ENOENT, "Could not read that folder. The sprite folder is missing."},
      {ENOTDIR, "Could not read that folder. The sprite folder is missing."},
      {EACCES, "Could not read that folder. Access was denied."},
      {EPERM, "Could not read that folder. Access was denied."},
      {EIO, "Could not read that folder."},
      {3, "Could not read that folder."},  // ESRCH: a Windows "path not found" number means nothing here
  };
  for (const Case& c : cases) {
    std::string result;
    const std::string line = stderr_of([&] { result = map_io_error("Could not read that folder.", os(c.code)); });
    EXPECT_EQ(result, c.result) << c.code;
    // rfind at position 0 tests for a prefix, so the system-supplied detail inside the parentheses
    // is not pinned.
    EXPECT_EQ(line.rfind("[nmbr] Could not read that folder. (", 0), 0u) << line;
    EXPECT_EQ(line.back(), '\n');
  }
}

TEST(ErrorWording, ClosedOrBrokenStandardErrorChangesNothing) {
  const int saved = dup(STDERR_FILENO);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  close(pipe_fds[0]);  // nobody reads: a write raises SIGPIPE
  dup2(pipe_fds[1], STDERR_FILENO);
  close(pipe_fds[1]);
  // With the read end closed, the write inside log_error hits a pipe with no reader, and the
  // returned message must still be unchanged.
  EXPECT_EQ(log_error("Still here.", "broken pipe"), "Still here.");
  // With fd 2 closed outright the write fails, and map_io_error must still return its full
  // wording.
  close(STDERR_FILENO);
  EXPECT_EQ(map_io_error("Still here.", os(EACCES)), "Still here. Access was denied.");
  // Restores standard error for later tests.
  dup2(saved, STDERR_FILENO);
  close(saved);
}

}  // namespace
}  // namespace nimbrel
