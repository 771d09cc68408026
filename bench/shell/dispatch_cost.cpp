// The program's side of one command, without the channel: dispatch_command on an invocation as the
// shell hands it over. Prints the mean in microseconds, so that the round-trip figure of the shell
// can be split into the channel and the command's own work.
//   bench_dispatch_cost <command> <arguments JSON> [count]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/command_table.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_dispatch_cost <command> <arguments JSON> [count]\n");
    return 2;
  }
  const nimbrel::Invocation invocation{argv[1], argv[2], false};
  const int count = argc > 3 ? std::atoi(argv[3]) : 20000;
  size_t answered = 0;
  const nimbrel::Responder respond = [&](const nimbrel::CommandReply& r) { answered += r.value.size(); };
  for (int i = 0; i < count / 10; ++i) nimbrel::dispatch_command(invocation, respond);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) nimbrel::dispatch_command(invocation, respond);
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - t0;
  std::printf("%.2f\n", spent.count() / count);
  return answered == 0;
}
