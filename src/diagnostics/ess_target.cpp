#include "diagnostics/ess_target.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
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

double BatchedSeries::sum(std::size_t first) const {
  return std::accumulate(sums_.begin() + static_cast<std::ptrdiff_t>(first), sums_.end(), 0.0);
}

double BatchedSeries::squares(std::size_t first) const {
  return std::accumulate(squares_.begin() + static_cast<std::ptrdiff_t>(first), squares_.end(),
                         0.0);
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
    double sum = 0.0;
    double squares = 0.0;
    for (std::size_t c = 0; c < chains.size(); ++c) {
      kept.push_back(chains[c][s].means(warmup.draws));
      sum += chains[c][s].sum(warmup.draws);
      squares += chains[c][s].squares(warmup.draws);
    }
    const Diagnostics d = diagnose(kept);
    if (!d.mcse || !d.rhat || *d.mcse == 0.0) continue;
    const double n = static_cast<double>(check.kept) * static_cast<double>(chains.size());
    const double variance = std::max(0.0, squares - sum * sum / n) / (n - 1.0);
    const double ess = variance / (*d.mcse * *d.mcse);
    measured = true;
    if (!check.leastEss || ess < *check.leastEss) {
      check.leastEss = ess;
      check.leastEssStatistic = s;
    }
    if (!check.largestRhat || *d.rhat > *check.largestRhat) {
      check.largestRhat = d.rhat;
      check.largestRhatStatistic = s;
    }
    allMet = allMet && ess >= TARGET_ESS_MARGIN * targetEss && *d.rhat <= TARGET_RHAT;
  }
  check.reached = check.warmupFound && measured && allMet;
  return check;
}

std::int64_t nextTargetCheck(std::int64_t checked, std::int64_t samples) {
  constexpr std::int64_t LEAST_STEP = 1000;
  return std::min(samples, checked + std::max(LEAST_STEP, checked / 10));
}

std::int64_t nextTargetCheck(const TargetCheck& last, double targetEss, std::int64_t samples) {
  constexpr double SHORTFALL = 0.95;
  constexpr std::int64_t FURTHEST = 4;
  std::int64_t next = nextTargetCheck(last.samples, samples);
  const double wanted = TARGET_ESS_MARGIN * targetEss;
  if (last.warmupFound && last.leastEss && *last.leastEss > 0.0 && *last.leastEss < wanted) {
    const double after = static_cast<double>(last.samples - last.warmup);
    const auto predicted = static_cast<std::int64_t>(static_cast<double>(last.warmup) +
                                                     SHORTFALL * after * wanted / *last.leastEss);
    next = std::max(next, std::min(predicted, FURTHEST * last.samples));
  }
  return std::min(samples, next);
}

}  // namespace mvrcg
