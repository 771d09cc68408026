#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "lib/ordered_work.h"

namespace nimbrel {
namespace {

// Items that take uneven times come back in item order, with or without helper threads, under a
// short lead by count and by weight alike; no more than the lead ever waits.
TEST(OrderedWork, ResultsArriveInItemOrderWithinTheLead) {
  struct Case {
    size_t threads;
    WorkAhead ahead;
  };
  for (const auto& c : {Case{0, {5}}, Case{1, {5}}, Case{3, {5}}, Case{7, {1024}}, Case{3, {1024, 100}}}) {
    std::vector<size_t> taken;
    std::atomic<size_t> made{0};
    produce_in_order<std::string>(
        200, c.threads, c.ahead,
        [&](size_t i) {
          if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
          ++made;
          return std::string(40, static_cast<char>('a' + i % 26));
        },
        [](const std::string& text) { return text.size(); },
        [&](size_t i, std::string& text) {
          EXPECT_EQ(text, std::string(40, static_cast<char>('a' + i % 26)));
          // Waiting results: by count at most the lead; by weight under the limit plus one per thread.
          EXPECT_LE(made.load() - i - 1, std::min(c.ahead.items, c.ahead.bytes / 40 + c.threads)) << c.threads;
          taken.push_back(i);
          return true;
        });
    ASSERT_EQ(taken.size(), 200u) << c.threads;
    for (size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], i) << c.threads;
  }
}

// A stop starts nothing new, and a throw comes back on the calling thread in its item's turn.
TEST(OrderedWork, AStopEndsTheWorkAndThrowsComeBackInTurn) {
  std::atomic<size_t> made{0};
  size_t last = 0;
  produce_in_order<int>(
      10'000, 3, WorkAhead{4}, [&](size_t) { return static_cast<int>(++made); }, [](int) { return size_t{0}; },
      [&](size_t i, int&) {
        last = i;
        return i < 10;
      });
  EXPECT_EQ(last, 10u);
  EXPECT_LE(made.load(), 10u + 1 + 4 + 3);

  std::vector<size_t> taken;
  EXPECT_THROW(produce_in_order<size_t>(
                   50, 3, WorkAhead{4},
                   [](size_t i) {
                     if (i == 20) throw std::runtime_error("item 20");
                     return i;
                   },
                   [](size_t) { return size_t{0}; },
                   [&](size_t i, size_t&) {
                     taken.push_back(i);
                     return true;
                   }),
               std::runtime_error);
  EXPECT_EQ(taken.size(), 20u);
}

}  // namespace
}  // namespace nimbrel
