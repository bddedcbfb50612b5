#pragma once

#include <time.h>

#include <chrono>
#include <cstdint>

namespace mvrcg {

// A monotonic clock read without the time stamp counter: a few nanoseconds a reading instead
// of some 35 (on a virtual machine), for a check made once a sample, at the resolution of the
// kernel's tick (a few milliseconds).
struct CoarseClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<CoarseClock>;
  static constexpr bool is_steady = true;

  static time_point now() noexcept {
#ifdef CLOCK_MONOTONIC_COARSE
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
#else
    return time_point(
        std::chrono::duration_cast<duration>(std::chrono::steady_clock::now().time_since_epoch()));
#endif
  }
};

// Elapsed wall time: a monotonic clock in 64-bit milliseconds, so that runs of weeks neither
// wrap nor count processor time only. A resumed run counts on from its earlier sessions.
class Stopwatch {
 public:
  explicit Stopwatch(std::int64_t earlierMilliseconds) : earlier_(earlierMilliseconds) {}

  std::int64_t milliseconds() const {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return earlier_ + std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  }
  double minutes() const { return static_cast<double>(milliseconds()) / 60000.0; }
  double sessionSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::int64_t earlier_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace mvrcg
