#include "diagnostics/ess_target.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

#include "diagnostics/warmup.hpp"

namespace mvrcg {

void BatchedSeries::add(double value) {
  ++draws_;
  if (!more_) {
    if (counts_[0] == 0 || values_[0] == value) {
      values_[0] = value;
      ++counts_[0];
    } else if (counts_[1] == 0 || values_[1] == value) {
      values_[1] = value;
      ++counts_[1];
    } else {
      more_ = true;
    }
  }
  partSum_ += value;
  partSquares_ += value * value;
  if (++partDraws_ < batch_) return;
  sums_.push_back(partSum_);
  squares_.push_back(partSquares_);
  partSum_ = partSquares_ = 0.0;
  partDraws_ = 0;
  if (sums_.size() < MOST_BATCHES) return;
  for (std::size_t j = 0; j < MOST_BATCHES / 2; ++j) {
    sums_[j] = sums_[2 * j] + sums_[2 * j + 1];
    squares_[j] = squares_[2 * j] + squares_[2 * j + 1];
  }
  sums_.resize(MOST_BATCHES / 2);
  squares_.resize(MOST_BATCHES / 2);
  batch_ *= 2;
}

std::vector<double> BatchedSeries::means(std::size_t first) const {
  std::vector<double> result;
  for (std::size_t j = first; j < sums_.size(); ++j)
    result.push_back(sums_[j] / static_cast<double>(batch_));
  return result;
}

namespace {

// The fewest samples per chain from one check to the next.
constexpr std::int64_t LEAST_STEP = 1000;

double sumOf(const std::vector<double>& batches, std::size_t first, std::size_t last) {
  last = std::min(last, batches.size());
  return std::accumulate(batches.begin() + static_cast<std::ptrdiff_t>(first),
                         batches.begin() + static_cast<std::ptrdiff_t>(last), 0.0);
}

}  // namespace

double BatchedSeries::sum(std::size_t first, std::size_t last) const {
  return sumOf(sums_, first, last);
}

double BatchedSeries::squares(std::size_t first, std::size_t last) const {
  return sumOf(squares_, first, last);
}

std::optional<std::int64_t> BatchedSeries::rarerOfTwo() const {
  if (more_ || counts_[1] == 0) return std::nullopt;
  return std::min(counts_[0], counts_[1]);
}

namespace {

// Whether a batched series decides the warm-up (decidesWarmup of its draws): the draws'
// autocorrelation time comes from the batch means, b x var(batch means) x tau(batch means) over
// the draws' variance, which is tau itself for batches of one draw.
bool batchesDecide(const BatchedSeries& series, const std::vector<double>& means) {
  const auto rarer = series.rarerOfTwo();
  if (!rarer) return true;
  if (static_cast<double>(*rarer) < WARMUP_LEAST_RARER) return false;
  if (means.size() < MIN_DRAWS_PER_CHAIN ||
      std::adjacent_find(means.begin(), means.end(), std::not_equal_to<>()) == means.end())
    return rarerValueDecides(static_cast<double>(*rarer), 1.0);
  const double n = static_cast<double>(means.size()) * static_cast<double>(series.batchSize());
  const double mean = series.sum(0) / n;
  const double drawVariance = series.squares(0) / n - mean * mean;
  double meanVariance = 0.0;
  for (double z : means) meanVariance += (z - mean) * (z - mean);
  meanVariance /= static_cast<double>(means.size());
  const double tau = std::max(1.0, integratedAutocorrelationTime(ChainDraws{means}));
  const double iat = static_cast<double>(series.batchSize()) * meanVariance * tau / drawVariance;
  return rarerValueDecides(static_cast<double>(*rarer), iat);
}

// Split R-hat (basicRhat) of the draws of the full batches from batch `first` on of one
// statistic of every chain, each chain's batches halved (the middle one of an odd count
// dropped), from the sums of the draws of each half and of their squares.
double splitDrawRhat(const std::vector<const BatchedSeries*>& chains, std::size_t first) {
  const std::size_t half = (chains.front()->fullBatches() - first) / 2;
  const double m = static_cast<double>(half) * static_cast<double>(chains.front()->batchSize());
  std::vector<double> means;
  double within = 0.0;
  for (const BatchedSeries* chain : chains) {
    const std::size_t secondFirst = chain->fullBatches() - half;
    for (std::size_t start : {first, secondFirst}) {
      const double sum = chain->sum(start, start + half);
      means.push_back(sum / m);
      within += std::max(0.0, chain->squares(start, start + half) - sum * sum / m) / (m - 1.0);
    }
  }
  within /= static_cast<double>(means.size());
  if (within == 0.0) return std::numeric_limits<double>::infinity();
  const double mean =
      std::accumulate(means.begin(), means.end(), 0.0) / static_cast<double>(means.size());
  double between = 0.0;
  for (double z : means) between += (z - mean) * (z - mean);
  between /= static_cast<double>(means.size() - 1);
  return std::sqrt(((m - 1.0) / m * within + between) / within);
}

}  // namespace

TargetCheck checkTarget(const std::vector<std::vector<BatchedSeries>>& chains, double targetEss) {
  TargetCheck check;
  if (chains.empty() || chains.front().empty()) return check;
  const BatchedSeries& first = chains.front().front();
  check.samples = first.draws();
  const std::size_t statistics = chains.front().size();
  const std::int64_t batch = first.batchSize();

  std::vector<std::vector<std::vector<double>>> means(chains.size());
  std::vector<std::vector<const std::vector<double>*>> series(chains.size());
  std::vector<std::vector<bool>> deciding(chains.size());
  for (std::size_t c = 0; c < chains.size(); ++c) {
    for (const BatchedSeries& statistic : chains[c]) means[c].push_back(statistic.means());
    for (std::size_t s = 0; s < statistics; ++s) {
      series[c].push_back(&means[c][s]);
      deciding[c].push_back(batchesDecide(chains[c][s], means[c][s]));
    }
  }
  const RunWarmup warmup = runWarmup(series, deciding);
  check.warmupFound = warmup.resolved;
  check.warmup = static_cast<std::int64_t>(warmup.draws) * batch;
  const std::size_t keptBatches = first.fullBatches() - warmup.draws;
  check.kept = static_cast<std::int64_t>(keptBatches) * batch;

  bool measured = false;
  bool allMet = keptBatches >= MIN_DRAWS_PER_CHAIN;
  for (std::size_t s = 0; s < statistics && keptBatches >= MIN_DRAWS_PER_CHAIN; ++s) {
    ChainDraws kept;
    std::vector<const BatchedSeries*> statistic;
    double sum = 0.0;
    double squares = 0.0;
    for (std::size_t c = 0; c < chains.size(); ++c) {
      statistic.push_back(&chains[c][s]);
      kept.push_back(chains[c][s].means(warmup.draws));
      sum += chains[c][s].sum(warmup.draws);
      squares += chains[c][s].squares(warmup.draws);
    }
    if (std::all_of(kept.begin(), kept.end(), [&](const std::vector<double>& chainMeans) {
          return std::adjacent_find(chainMeans.begin(), chainMeans.end(), std::not_equal_to<>()) ==
                     chainMeans.end() &&
                 chainMeans.front() == kept.front().front();
        }))
      continue;
    // The squared standard error of the mean, as diagnose has it: the batch means' variance over
    // their effective number, from the autocorrelation time of the split batch means.
    const ChainDraws halves = splitChains(kept);
    const double mcse2 = pooledVariance(kept) * integratedAutocorrelationTime(halves) /
                         static_cast<double>(halves.size() * halves.front().size());
    if (mcse2 == 0.0) continue;
    const double n = static_cast<double>(check.kept) * static_cast<double>(chains.size());
    const double variance = std::max(0.0, squares - sum * sum / n) / (n - 1.0);
    const double ess = variance / mcse2;
    const double rhat = splitDrawRhat(statistic, warmup.draws);
    measured = true;
    if (!check.leastEss || ess < *check.leastEss) {
      check.leastEss = ess;
      check.leastEssStatistic = s;
    }
    if (!check.largestRhat || rhat > *check.largestRhat) {
      check.largestRhat = rhat;
      check.largestRhatStatistic = s;
    }
    allMet = allMet && ess >= TARGET_ESS_MARGIN * targetEss && rhat <= TARGET_RHAT;
  }
  check.reached = check.warmupFound && measured && allMet;
  return check;
}

std::int64_t nextTargetCheck(std::int64_t checked, std::int64_t samples) {
  return std::min(samples, checked + std::max(LEAST_STEP, checked / 10));
}

std::int64_t nextTargetCheck(const TargetCheck& last, double targetEss, std::int64_t samples) {
  constexpr double SHORTFALL = 0.95;
  constexpr double SURPLUS = 1.04;
  constexpr double NEAR = 0.9;
  constexpr std::int64_t FURTHEST = 4;
  std::int64_t next = nextTargetCheck(last.samples, samples);
  // A warm-up not found may reach the half of the samples: it can be found no earlier than
  // at twice as many.
  if (!last.warmupFound && last.samples > 0) next = std::max(next, 2 * last.samples);
  const double wanted = TARGET_ESS_MARGIN * targetEss;
  if (last.warmupFound && last.leastEss && *last.leastEss > 0.0 && *last.leastEss < wanted) {
    const double after = static_cast<double>(last.samples - last.warmup);
    const double reaching = after * wanted / *last.leastEss;
    if (*last.leastEss >= NEAR * wanted) {
      // Near the target the growth is known well enough to aim just past it, rather than a
      // tenth on, which would take up to a tenth more samples than the target needs.
      const auto predicted = static_cast<std::int64_t>(
          std::ceil(static_cast<double>(last.warmup) + SURPLUS * reaching));
      next = std::max(last.samples + LEAST_STEP, predicted);
    } else {
      const auto predicted =
          static_cast<std::int64_t>(static_cast<double>(last.warmup) + SHORTFALL * reaching);
      next = std::max(next, std::min(predicted, FURTHEST * last.samples));
    }
  }
  return std::min(samples, next);
}

}  // namespace mvrcg
