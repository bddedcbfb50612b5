#pragma once

#include <cstddef>
#include <optional>

#include "diagnostics/diagnostics.hpp"

namespace mvrcg {

// A chain whose mean of a statistic lies far from the pooled mean of the other chains: a chain
// held in a region of the graphs that the others do not visit (or the reverse), which R-hat
// shows only as a number for all chains together.
struct ChainDisagreement {
  std::size_t chain = 0;    // its place among the chains given
  double mean = 0.0;        // its mean
  double othersMean = 0.0;  // the mean of the other chains' draws
  double z = 0.0;           // (mean - othersMean) in units of their combined standard error
};

// The test is made for every chain of every statistic of a summary at once, so that its
// threshold holds the chance of any false alarm in a well-mixed run near this.
inline constexpr double DISAGREEMENT_FAMILY_LEVEL = 0.01;
// Fewer draws per chain give too rough an autocorrelation time for its standard error.
inline constexpr std::size_t MIN_DISAGREEMENT_DRAWS = 32;

// The |z| above which one of `tests` comparisons counts as a disagreement: the two-sided
// Bonferroni bound normalQuantile(1 - DISAGREEMENT_FAMILY_LEVEL / (2 tests)), 3.53 for the 24
// comparisons of four chains and six statistics.
double disagreementThreshold(std::size_t tests);

// Each chain's mean against the mean of the others, in units of sqrt(se^2 + se_others^2): se is
// the chain's own standard error (its variance times its integrated autocorrelation time over
// its draws), se_others that of the others' mean: the root of the sum of their squared standard
// errors over their number, or, from three chains on, of the variance of their means over their
// number where that is larger, so that a chain is not named for standing apart from others that
// do not agree among themselves either. The chain of the largest |z| where that exceeds
// disagreementThreshold(tests); none for one chain, chains of fewer than MIN_DISAGREEMENT_DRAWS
// draws, or draws of one value in every chain. A chain and others each constant but different
// give an infinite z.
std::optional<ChainDisagreement> disagreeingChain(std::span<const ChainView> chains,
                                                  std::size_t tests);
inline std::optional<ChainDisagreement> disagreeingChain(const ChainDraws& chains,
                                                         std::size_t tests) {
  return disagreeingChain(viewsOf(chains), tests);
}

}  // namespace mvrcg
