#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "diagnostics/diagnostics.hpp"

namespace mvrcg {

// One statistic of one chain as a run planned to a precision keeps it: means of batches of
// consecutive draws, with the sums of their squares, and what decidesWarmup needs of the draws
// (whether they take two values, and how often the rarer). The batches start a draw apart;
// whenever MOST_BATCHES are full, adjacent pairs are merged, so that the state stays bounded
// whatever the length of the run, and the batch size is a function of the draws alone.
class BatchedSeries {
 public:
  static constexpr std::size_t MOST_BATCHES = 1024;

  void add(double value);

  std::int64_t draws() const { return draws_; }
  std::int64_t batchSize() const { return batch_; }
  std::size_t fullBatches() const { return sums_.size(); }
  // The means of the full batches from batch `first` on.
  std::vector<double> means(std::size_t first = 0) const;
  // Of the draws of the full batches from batch `first` up to (not including) batch `last`, or
  // on to the end: their sum and sum of squares.
  double sum(std::size_t first, std::size_t last = SIZE_MAX) const;
  double squares(std::size_t first, std::size_t last = SIZE_MAX) const;
  // How often the rarer of the two values occurs, where the draws took two values; none where
  // they took one or more than two.
  std::optional<std::int64_t> rarerOfTwo() const;

 private:
  std::int64_t draws_ = 0;
  std::int64_t batch_ = 1;
  std::vector<double> sums_;
  std::vector<double> squares_;
  double partSum_ = 0.0;
  double partSquares_ = 0.0;
  std::int64_t partDraws_ = 0;
  // The first two values seen and how often each; `more` once a third was seen.
  double values_[2] = {0.0, 0.0};
  std::int64_t counts_[2] = {0, 0};
  bool more_ = false;
};

// What a run planned to a precision decides from its samples so far: the warm-up it drops and
// whether all samples after it reach the target.
struct TargetCheck {
  std::int64_t samples = 0;  // per chain, looked at
  bool warmupFound = false;  // whether the warm-up rule found the end of every chain
  std::int64_t warmup = 0;   // samples dropped from the front of every chain
  std::int64_t thin = 1;     // every sample after the warm-up is kept
  std::int64_t kept = 0;     // samples kept per chain (those of full batches)
  // The smallest effective sample size and the largest R-hat over the statistics of the kept
  // samples, and which statistics they are; none where no statistic has them.
  std::optional<double> leastEss;
  std::size_t leastEssStatistic = 0;
  std::optional<double> largestRhat;
  std::size_t largestRhatStatistic = 0;
  bool reached = false;
};

// The R-hat that every statistic must come under.
inline constexpr double TARGET_RHAT = 1.01;

// How much more than the target the plan asks of its effective sample sizes: they come from
// batch means of the draws, where the summary's bulk ESS comes from their ranks, and the two
// differ by a few per cent on short runs.
inline constexpr double TARGET_ESS_MARGIN = 1.05;

// `chains[c][s]` holds statistic s of chain c, every one of the same draws. The warm-up is that
// of runWarmup over the batch means (each chain's end the latest over its statistics, the
// latest of the chains' ends dropped from all), where a statistic decides as decidesWarmup
// says of its draws. Every sample after it is kept. A statistic's effective sample size is the
// variance of its kept draws over the squared Monte Carlo standard error of their mean, which
// comes from the autocorrelation time of the split batch means, as the summary's standard error
// comes from that of the split draws. Its R-hat is the split R-hat of the kept draws themselves
// (basicRhat), from the sums of the batches of each half-chain: an R-hat of the batch means
// would judge between-chain differences against the smaller spread of a batch mean and so ask
// more than 1.01 of the draws. The target is
// reached when the warm-up was found and every statistic of the kept samples has an effective
// sample size of at least TARGET_ESS_MARGIN x `targetEss` over all chains and an R-hat of at most
// TARGET_RHAT. A statistic with one value in every kept sample has neither and holds nothing up;
// when no statistic has them, the target is not reached. The work is bounded by the batches, not by
// the draws.
TargetCheck checkTarget(const std::vector<std::vector<BatchedSeries>>& chains, double targetEss);

// The sample counts per chain at which a run planned to a precision looks at its samples: the
// first after 1000 samples (or all of them, if fewer), each next after a tenth more, at least
// 1000 more, and the last at `samples`, the most it takes. A run reaches its target at most a
// tenth after the samples that first reach it.
std::int64_t nextTargetCheck(std::int64_t checked, std::int64_t samples);

// The next check after `last`: at twice its samples where the warm-up was not found (it may
// reach the half of them); otherwise that of nextTargetCheck, or elsewhere where the effective
// sample size grows as the samples after the warm-up do and the least of them says that the target
// needs more. Short of 90 % of the target, the samples at which it would be reached are a rough
// guess: 95 % of them, at most four times those looked at, unless the check of nextTargetCheck
// lies further. From 90 % on, where a tenth more would overshoot: 104 % of them, at least 1000
// samples on.
std::int64_t nextTargetCheck(const TargetCheck& last, double targetEss, std::int64_t samples);

}  // namespace mvrcg
