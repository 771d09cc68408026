#pragma once
// Independent work on many items spread over threads, its results taken back in item order.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace nimbrel {

// Threads to start beside the calling one: one less than the processor runs at once, at least
// one (so reading and writing overlap even on two cores), at most seven.
inline size_t helper_thread_count() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<size_t>(cores == 0 ? 2 : cores, 2, 8) - 1;
}

// How far helper threads may run ahead of the thread that takes their results: at most `items`
// results made and not yet taken, and no item started while those weigh `bytes` or more. Small
// items want a long lead, so that helpers seldom wait for the taker; large ones a bounded weight.
struct WorkAhead {
  size_t items = 1;
  size_t bytes = SIZE_MAX;
};

// Runs `produce(i)` for every i below `count` on `threads` helper threads and hands each result to
// `consume(i, result)` on the calling thread, in ascending order of i; `weigh(result)` tells the
// bytes a waiting result holds. When `consume` returns false no further item starts, and the call
// returns once the items under way have ended. An exception thrown by `produce` is thrown again
// on the calling thread in its item's turn. Without threads (none asked for, or none could start)
// the calling thread does all the work itself.
template <class T, class Produce, class Weigh, class Consume>
void produce_in_order(size_t count, size_t threads, WorkAhead ahead, Produce produce, Weigh weigh, Consume consume) {
  struct Slot {
    bool ready = false;
    std::optional<T> value;
    std::exception_ptr error;
    size_t bytes = 0;
  };
  struct Shared {
    std::mutex mutex;
    std::condition_variable room;   // a helper may start another item
    std::condition_variable ready;  // the item the caller waits for is done
    std::vector<Slot> slots;        // item i waits in slot i % window
    size_t next = 0, taken = 0, waiting_bytes = 0;
    bool stop = false;
  } shared;
  const size_t window = std::max<size_t>(ahead.items, 1);
  shared.slots.resize(window);

  // Each wake-up goes to the one thread that can go on, never to all: on a busy machine waking
  // every thread for every item costs more than small items take.
  auto work = [&] {
    std::unique_lock lock(shared.mutex);
    for (;;) {
      shared.room.wait(lock, [&] {
        return shared.stop || shared.next >= count ||
               (shared.next < shared.taken + window && shared.waiting_bytes < ahead.bytes);
      });
      if (shared.stop || shared.next >= count) return;
      const size_t i = shared.next++;
      lock.unlock();
      Slot done{true, std::nullopt, nullptr, 0};
      try {
        done.value.emplace(produce(i));
        done.bytes = weigh(*done.value);
      } catch (...) {
        done.error = std::current_exception();
      }
      lock.lock();
      shared.waiting_bytes += done.bytes;
      shared.slots[i % window] = std::move(done);
      if (i == shared.taken) shared.ready.notify_one();
    }
  };

  // Joins the helpers however the calling thread leaves, a throwing `consume` included.
  struct Helpers {
    Shared& shared;
    std::vector<std::thread> running;
    ~Helpers() {
      {
        std::lock_guard lock(shared.mutex);
        shared.stop = true;
      }
      shared.room.notify_all();
      for (auto& thread : running) thread.join();
    }
  } helpers{shared, {}};
  if (count > 1) {
    try {
      for (size_t n = 0; n < threads; ++n) helpers.running.emplace_back(work);
    } catch (const std::system_error&) {
      // Fewer helpers than asked for; the ones that started carry the work.
    }
  }

  if (helpers.running.empty()) {
    for (size_t i = 0; i < count; ++i) {
      T value = produce(i);
      if (!consume(i, value)) return;
    }
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    Slot item;
    {
      std::unique_lock lock(shared.mutex);
      shared.ready.wait(lock, [&] { return shared.slots[i % window].ready; });
      item = std::move(shared.slots[i % window]);
      shared.slots[i % window] = Slot{};
      shared.taken = i + 1;
      shared.waiting_bytes -= item.bytes;
    }
    shared.room.notify_one();
    if (item.error) std::rethrow_exception(item.error);
    if (!consume(i, *item.value)) return;
  }
}

}  // namespace nimbrel
