#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace mvrcg {

// One side of a SampleHandoff waiting for the other: it sleeps until woken or for at most
// `longest`, and the other side wakes it only while it sleeps, so that a side that keeps up
// makes no system call. Nothing orders the waker's change before its look at the flag, so a
// wake can be missed: the sleeper then goes on after `longest`, which is why it is short.
class Doze {
 public:
  template <typename Ready>
  void sleepUnless(Ready ready, std::chrono::milliseconds longest) {
    std::unique_lock lock(mutex_);
    asleep_.store(true, std::memory_order_relaxed);
    wake_.wait_for(lock, longest, ready);
    asleep_.store(false, std::memory_order_relaxed);
  }
  bool asleep() const { return asleep_.load(std::memory_order_relaxed); }
  void wake() {
    const std::lock_guard lock(mutex_);
    wake_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<bool> asleep_ = false;
};

// Hands a chain's samples to a thread of its own that formats and writes them, so that the
// writing overlaps the chain's transitions: the chain fills a slot of a ring (the slots keep
// their storage, so a graph copy allocates nothing) and moves on. One thread puts, one (the
// writer's own) takes. Each side wakes the other only once half the ring is ready for it, or at
// the end; a writer that waits for more writes what it has after WRITER_PATIENCE, so that the
// writer's flushes still come about as often as it asks for them.
//
// `Writer` takes the slots in order, `write(const Slot&)`; when a write throws, the ring keeps
// the exception for close(), calls `abandon()` once, so that the chain stops at its next step,
// and empties the remaining slots without writing them.
template <typename Slot, typename Writer>
class SampleHandoff {
 public:
  // Enough for the chain to run on while the writer hands a full buffer to the kernel.
  static constexpr std::uint64_t SLOTS = 1024;

  // Every slot a copy of `empty`, whose storage the slots keep.
  SampleHandoff(const Slot& empty, Writer& writer)
      : slots_(SLOTS, empty), writer_(writer), thread_([this] { drain(); }) {}
  SampleHandoff(const SampleHandoff&) = delete;
  SampleHandoff& operator=(const SampleHandoff&) = delete;
  ~SampleHandoff() {
    if (thread_.joinable()) stopWriter();
  }

  // The next sample: `fill(slot)` writes it into a free slot, waiting first while the ring is
  // full.
  template <typename Fill>
  void put(Fill&& fill) {
    const std::uint64_t at = put_.load(std::memory_order_relaxed);
    // The writer's count is read again only when the ring looks full.
    while (at - takenSeen_ == SLOTS) {
      producerDoze_.sleepUnless(
          [&] { return at - taken_.load(std::memory_order_acquire) <= SLOTS - HALF; },
          PRODUCER_PATIENCE);
      takenSeen_ = taken_.load(std::memory_order_acquire);
    }
    fill(slots_[at % SLOTS]);
    put_.store(at + 1, std::memory_order_release);
    if (writerDoze_.asleep() && at + 1 - taken_.load(std::memory_order_acquire) >= HALF)
      writerDoze_.wake();
  }

  // Waits until every sample put is written (or dropped after a failed write); a failure of
  // the writer's thread is thrown here.
  void close() {
    stopWriter();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  static constexpr std::uint64_t HALF = SLOTS / 2;
  static constexpr auto WRITER_PATIENCE = std::chrono::milliseconds(10);
  static constexpr auto PRODUCER_PATIENCE = std::chrono::milliseconds(1);

  void stopWriter() {
    closed_.store(true);
    writerDoze_.wake();
    thread_.join();
  }

  void drain() {
    // The producer's count is read again only when every sample seen is written.
    std::uint64_t putSeen = 0;
    for (std::uint64_t at = 0;;) {
      if (putSeen == at) putSeen = put_.load(std::memory_order_acquire);
      if (putSeen == at) {
        if (closed_.load() && put_.load(std::memory_order_acquire) == at) return;
        writerDoze_.sleepUnless(
            [&] { return put_.load(std::memory_order_acquire) - at >= HALF || closed_.load(); },
            WRITER_PATIENCE);
        continue;
      }
      if (!failure_) {
        try {
          writer_.write(slots_[at % SLOTS]);
        } catch (...) {
          // Kept for close(); the producer stops at its next step, and the slots are still
          // emptied.
          failure_ = std::current_exception();
          writer_.abandon();
        }
      }
      taken_.store(++at, std::memory_order_release);
      if (producerDoze_.asleep() && put_.load(std::memory_order_acquire) - at <= SLOTS - HALF)
        producerDoze_.wake();
    }
  }

  std::vector<Slot> slots_;
  Writer& writer_;
  // Each count on a cache line of its own, as each side writes one and reads the other.
  alignas(64) std::atomic<std::uint64_t> put_ = 0;    // samples put, by the producer
  std::uint64_t takenSeen_ = 0;                       // the producer's last reading of taken_
  alignas(64) std::atomic<std::uint64_t> taken_ = 0;  // samples written, by the writer
  alignas(64) std::atomic<bool> closed_ = false;
  alignas(64) Doze producerDoze_;
  alignas(64) Doze writerDoze_;
  std::exception_ptr failure_;  // written by the writer's thread, read after it is joined
  std::thread thread_;
};

}  // namespace mvrcg
