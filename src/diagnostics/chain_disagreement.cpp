/*
 * Looks for the chain whose mean lies furthest, in standard errors, from the mean of the other
 * chains. Each chain is first reduced to its mean and squared error, and the sums of these give
 * the others' values by subtraction. The largest score beyond a threshold that grows with the
 * number of tests is returned, or nothing if none is.
 */
#include "diagnostics/chain_disagreement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace mvrcg {

namespace {

struct ChainMoments {
  double mean = 0.0;
  double squaredError = 0.0;  // the squared standard error of the mean
};

ChainMoments momentsOf(std::span<const double> chain) {
  ChainMoments moments;
  const auto draws = static_cast<double>(chain.size());
  for (const double v : chain) moments.mean += v;
  moments.mean /= draws;
  // Tested on the draws themselves, since a rounded mean could give a constant chain a tiny
  // variance; its error stays exactly zero.
  if (std::all_of(chain.begin(), chain.end(), [&](double v) { return v == chain.front(); }))
    return moments;
  double squares = 0.0;
  for (const double v : chain) squares += (v - moments.mean) * (v - moments.mean);
  const double variance = squares / draws;
  // Correlated draws count for fewer: variance 4 and time 10 over 1000 draws give 4 * 10 / 1000 =
  // 0.04, a standard error of 0.2.
  moments.squaredError = variance * integratedAutocorrelationTime(ChainViews{chain}) / draws;
  return moments;
}

}  // namespace

// The family level is split over the tests and both tails, so ten tests leave a twentieth of it to
// each tail. Zero tests count as one.
double disagreementThreshold(std::size_t tests) {
  return normalQuantile(1.0 - DISAGREEMENT_FAMILY_LEVEL /
                                  (2.0 * static_cast<double>(std::max<std::size_t>(tests, 1))));
}

std::optional<ChainDisagreement> disagreeingChain(std::span<const ChainView> chains,
                                                  std::size_t tests) {
  if (chains.size() < 2 || chains.front().size() < MIN_DISAGREEMENT_DRAWS) return std::nullopt;
  std::vector<ChainMoments> moments;
  for (const auto& chain : chains) moments.push_back(momentsOf(chain));
  const auto others = static_cast<double>(chains.size() - 1);
  double meanSum = 0.0;
  double squaredErrorSum = 0.0;
  for (const ChainMoments& m : moments) {
    meanSum += m.mean;
    squaredErrorSum += m.squaredError;
  }
  std::optional<ChainDisagreement> found;
  const double threshold = disagreementThreshold(tests);
  for (std::size_t k = 0; k < chains.size(); ++k) {
    const ChainMoments& m = moments[k];
    const double othersMean = (meanSum - m.mean) / others;
    double othersError = (squaredErrorSum - m.squaredError) / (others * others);
    // Others that disagree among themselves make their mean no yardstick: the spread of their
    // means counts where it is the larger.
    if (others >= 2) {
      double spread = 0.0;
      for (std::size_t j = 0; j < chains.size(); ++j)
        if (j != k) spread += std::pow(moments[j].mean - othersMean, 2);
      // For two others with means 1 and 3 the spread is 2, giving a squared error of 2 / 1 / 2 =
      // 1.
      othersError = std::max(othersError, spread / (others - 1) / others);
    }
    const double difference = m.mean - othersMean;
    const double error = std::sqrt(m.squaredError + std::max(othersError, 0.0));
    // The others' mean of equal constants may differ from them in the last bit.
    if (std::abs(difference) <= 1e-12 * std::max(1.0, std::abs(m.mean))) continue;
    // Chains without error that still differ score infinity, beyond a finite threshold; of equal
    // scores the earliest chain is kept.
    const double z = error > 0.0
                         ? difference / error
                         : std::copysign(std::numeric_limits<double>::infinity(), difference);
    if (std::abs(z) > threshold && (!found || std::abs(z) > std::abs(found->z)))
      found = ChainDisagreement{k, m.mean, othersMean, z};
  }
  return found;
}

}  // namespace mvrcg
