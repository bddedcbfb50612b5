#pragma once

#include <chrono>
#include <cstdint>

namespace mvrcg {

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
