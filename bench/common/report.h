// One line of a benchmark's figures: ours against the peer's from the same run.
#pragma once
#include <cstdio>

namespace nimbrel::bench {

inline void print_row(const char* what, double ours, const char* peer_name, double peer, double goal) {
  std::printf("%-44s ours %8.4f s   %-26s %8.4f s   ratio %.2f (goal <= %.1f)\n", what, ours, peer_name, peer, ours / peer,
              goal);
}

}  // namespace nimbrel::bench
