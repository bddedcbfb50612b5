#pragma once

#include <cstddef>
#include <vector>

namespace mvrcg {

// The draws of a series' batches that MSER-5 groups: five draws to a batch mean.
inline constexpr std::size_t MSER_BATCH = 5;

// Where a series' warm-up ends, by MSER-5 (White 1997; Spratt 1998): the series is cut into
// batch means of MSER_BATCH draws (a last, shorter batch is left out), and the first d batches
// are dropped for the d that minimises the squared standard error of the mean of the rest,
// sum_{j >= d} (z_j - mean_d)^2 / (k - d)^2 over the k batches, for d up to k / 2. `draws` is
// MSER_BATCH d, the draws dropped. A minimum at the largest d allowed says that the series may
// not yet have reached its level at all: `resolved` is false then. Ties go to the smaller d,
// so a constant series has no warm-up. Fewer than two batches decide nothing: no warm-up,
// unresolved.
struct WarmupEnd {
  std::size_t draws = 0;
  bool resolved = true;
};
WarmupEnd mserWarmup(const std::vector<double>& series);

// The latest of the ends of several series (the statistics of every chain, say): every series
// is past its warm-up there. Resolved only where each series' end is.
WarmupEnd latestWarmupEnd(const std::vector<const std::vector<double>*>& series);

}  // namespace mvrcg
