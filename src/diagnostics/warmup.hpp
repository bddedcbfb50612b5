#pragma once

#include <cstddef>
#include <vector>

namespace mvrcg {

// The draws of a series' batches that MSER-5 groups: five draws to a batch mean.
inline constexpr std::size_t MSER_BATCH = 5;

// How many standard errors the mean of the draws that MSER-5 would drop must lie from the mean
// of the rest for the drop to count as a warm-up rather than as one of the excursions that any
// autocorrelated series makes: MSER-5 picks the most favourable of many cuts, so a stationary
// series often offers a cut at 3 or 4 standard errors, while a climb from a far start stands
// out by far more.
inline constexpr double WARMUP_LEAST_Z = 5.0;

// A series of two values whose rarer value is worth fewer independent draws than this (its
// count over the series' autocorrelation time) says nothing about where a warm-up ends: a rare
// indicator's few hits decide where MSER-5 cuts.
inline constexpr double WARMUP_LEAST_RARER = 10.0;

// Where a series' warm-up ends, by MSER-5 (White 1997; Spratt 1998) with a test of the cut: the
// series is cut into batch means of MSER_BATCH draws (a last, shorter batch is left out), and
// the first d batches are dropped for the d that minimises the squared standard error of the
// mean of the rest, sum_{j >= d} (z_j - mean_d)^2 / (k - d)^2 over the k batches, for d up to
// k / 2. A minimum at the largest d allowed says that the series may not yet have reached its
// level at all: `resolved` is false then, and that d is the end. Otherwise the cut must be
// significant: the mean of the dropped draws must lie at least WARMUP_LEAST_Z standard errors
// from the mean of the rest, the errors from the autocorrelation time of the series' second
// half (the variance of a mean of m draws taken as sd^2 min(tau, m) / m); where it does not,
// the minimum over the smaller d is tried, down to no warm-up. `draws` is MSER_BATCH d, the
// draws dropped. Ties go to the smaller d, so a constant series has no warm-up. Fewer than two
// batches decide nothing: no warm-up, unresolved.
struct WarmupEnd {
  std::size_t draws = 0;
  bool resolved = true;
};
WarmupEnd mserWarmup(const std::vector<double>& series);

// Whether a series takes part in the warm-up decision: not where it takes two values and the
// rarer is worth fewer than WARMUP_LEAST_RARER independent draws (rarerValueDecides).
bool decidesWarmup(const std::vector<double>& series);

// Whether the rarer of a two-valued series' values, seen `rarer` times in draws whose
// autocorrelation time is `iat` draws, is worth at least WARMUP_LEAST_RARER independent draws.
bool rarerValueDecides(double rarer, double iat);

// The warm-up of a run: each chain's end is the latest end (mserWarmup) over its series that
// decide it (decidesWarmup), and the run drops the latest of the chains' ends from every chain,
// so that all keep the same number of samples and every chain is past its own climb there.
// Resolved where every deciding series' end is.
struct RunWarmup {
  std::size_t draws = 0;
  bool resolved = true;
  std::vector<std::size_t> chainEnds;
  // For each series (by its place in a chain's list), the chains in which it was left out.
  std::vector<std::vector<std::size_t>> leftOut;
};
// `chains[c][s]` is series s of chain c; every chain has the same number of series.
RunWarmup runWarmup(const std::vector<std::vector<const std::vector<double>*>>& chains);
// The same where `deciding[c][s]` says which series decide (for series of batch means, say,
// whose draws were looked at as they came).
RunWarmup runWarmup(const std::vector<std::vector<const std::vector<double>*>>& chains,
                    const std::vector<std::vector<bool>>& deciding);

}  // namespace mvrcg
