#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "diagnostics/diagnostics.hpp"

namespace mvrcg {

// What a run planned to a precision decides from its samples so far: the warm-up it drops, the
// spacing at which it keeps the samples after it, and whether the kept samples reach the target.
struct TargetCheck {
  std::int64_t samples = 0;  // per chain, looked at
  bool warmupFound = false;  // whether MSER-5 found the end of every series before its half
  std::int64_t warmup = 0;   // samples dropped from the front of every chain
  std::int64_t thin = 1;     // then every thin-th sample kept
  std::int64_t kept = 0;     // samples kept per chain
  // The smallest bulk ESS and the largest R-hat over the statistics of the kept samples, and
  // which statistics they are; none where no statistic has them.
  std::optional<double> leastEss;
  std::size_t leastEssStatistic = 0;
  std::optional<double> largestRhat;
  std::size_t largestRhatStatistic = 0;
  bool reached = false;
};

// The R-hat that every statistic must come under.
inline constexpr double TARGET_RHAT = 1.01;

// `statistics[s]` holds statistic s of every chain, all of `samples` samples. The warm-up is
// the latest MSER-5 end over every series (latestWarmupEnd); the spacing the largest over the
// statistics of 2 x their autocorrelation time in samples after the warm-up, rounded up, at which
// the kept samples are near-independent. The target is reached when the warm-up was found and
// every statistic of the kept samples has a bulk ESS of at least `targetEss` over all chains and
// an R-hat of at most TARGET_RHAT. A statistic with one value in every kept sample has neither
// and holds nothing up; when no statistic has them, the target is not reached.
TargetCheck checkTarget(const std::vector<ChainDraws>& statistics, double targetEss);

// The sample counts per chain at which a run planned to a precision looks at its samples: the
// first after 1000 samples (or all of them, if fewer), each next after a fifth more, at least
// 1000 more, and the last at `samples`, the most it takes.
std::int64_t nextTargetCheck(std::int64_t checked, std::int64_t samples);

}  // namespace mvrcg
