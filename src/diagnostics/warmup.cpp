#include "diagnostics/warmup.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "diagnostics/diagnostics.hpp"

namespace mvrcg {

namespace {

// The autocorrelation time in draws, at least one, of draws that are not all equal.
double autocorrelationTime(std::vector<double> draws) {
  return std::max(1.0, integratedAutocorrelationTime(ChainDraws{std::move(draws)}));
}

bool allEqual(std::vector<double>::const_iterator first, std::vector<double>::const_iterator last) {
  return std::adjacent_find(first, last, std::not_equal_to<>()) == last;
}

// Whether dropping the first `drop` draws removes a level of their own (WARMUP_LEAST_Z): the
// mean of the dropped draws against the mean of the rest, over the standard error of their
// difference, for draws whose second half has the standard deviation `sd` and the
// autocorrelation time `tau`. `prefix` holds the sums of the first i draws, centred.
bool cutIsSignificant(const std::vector<double>& prefix, std::size_t drop, double sd, double tau) {
  const std::size_t n = prefix.size() - 1;
  const double dropped = prefix[drop] / static_cast<double>(drop);
  const double rest = (prefix[n] - prefix[drop]) / static_cast<double>(n - drop);
  const double difference = std::abs(dropped - rest);
  if (difference == 0.0) return false;
  const auto varianceFactor = [&](std::size_t m) {
    return std::min(tau, static_cast<double>(m)) / static_cast<double>(m);
  };
  const double error = sd * std::sqrt(varianceFactor(drop) + varianceFactor(n - drop));
  return error == 0.0 || difference >= WARMUP_LEAST_Z * error;
}

}  // namespace

WarmupEnd mserWarmup(const std::vector<double>& series) {
  const std::size_t batches = series.size() / MSER_BATCH;
  if (batches < 2) return {0, false};
  std::vector<double> means(batches);
  for (std::size_t j = 0; j < batches; ++j) {
    double sum = 0.0;
    for (std::size_t i = 0; i < MSER_BATCH; ++i) sum += series[j * MSER_BATCH + i];
    means[j] = sum / static_cast<double>(MSER_BATCH);
  }
  // The sums of the batch means and their squares over j >= d, from the end: each d's squared
  // standard error in constant time. Centred on the overall mean, so that the difference of the
  // two sums loses no digits to a large level.
  double centre = 0.0;
  for (double z : means) centre += z / static_cast<double>(batches);
  const std::size_t largest = batches / 2;
  double sum = 0.0;
  double squares = 0.0;
  std::vector<double> criterion(largest + 1);
  for (std::size_t d = batches; d-- > 0;) {
    const double z = means[d] - centre;
    sum += z;
    squares += z * z;
    if (d <= largest) {
      const double count = static_cast<double>(batches - d);
      criterion[d] = std::max(0.0, squares - sum * sum / count) / (count * count);
    }
  }
  // bestBelow[L]: the d < L of the least criterion, the smallest such d on ties.
  std::vector<std::size_t> bestBelow(largest + 2, 0);
  for (std::size_t d = 1; d <= largest; ++d)
    bestBelow[d + 1] = criterion[d] < criterion[bestBelow[d]] ? d : bestBelow[d];
  std::size_t best = bestBelow[largest + 1];
  if (best == largest && best > 0) return {best * MSER_BATCH, false};
  if (best == 0) return {0, true};

  const auto half = series.begin() + static_cast<std::ptrdiff_t>(series.size() / 2);
  double sd = 0.0;
  double tau = 1.0;
  if (!allEqual(half, series.end())) {
    const std::vector<double> second(half, series.end());
    double mean = 0.0;
    for (double v : second) mean += v / static_cast<double>(second.size());
    for (double v : second) sd += (v - mean) * (v - mean);
    sd = std::sqrt(sd / static_cast<double>(second.size() - 1));
    tau = autocorrelationTime(second);
  }
  std::vector<double> prefix(series.size() + 1, 0.0);
  for (std::size_t i = 0; i < series.size(); ++i) prefix[i + 1] = prefix[i] + series[i] - centre;
  while (best > 0 && !cutIsSignificant(prefix, best * MSER_BATCH, sd, tau)) best = bestBelow[best];
  return {best * MSER_BATCH, true};
}

bool decidesWarmup(const std::vector<double>& series) {
  if (series.empty()) return true;
  const double first = series.front();
  const auto other =
      std::find_if(series.begin(), series.end(), [&](double v) { return v != first; });
  if (other == series.end()) return true;
  const double second = *other;
  std::size_t firsts = 0;
  for (double v : series) {
    if (v != first && v != second) return true;
    firsts += v == first;
  }
  const double rarer = static_cast<double>(std::min(firsts, series.size() - firsts));
  // The autocorrelation time is at least one draw: fewer hits decide nothing without it.
  if (rarer < WARMUP_LEAST_RARER) return false;
  return rarerValueDecides(rarer, autocorrelationTime(series));
}

bool rarerValueDecides(double rarer, double iat) {
  return rarer / std::max(1.0, iat) >= WARMUP_LEAST_RARER;
}

RunWarmup runWarmup(const std::vector<std::vector<const std::vector<double>*>>& chains) {
  std::vector<std::vector<bool>> deciding;
  for (const auto& chain : chains) {
    auto& flags = deciding.emplace_back();
    for (const std::vector<double>* series : chain) flags.push_back(decidesWarmup(*series));
  }
  return runWarmup(chains, deciding);
}

RunWarmup runWarmup(const std::vector<std::vector<const std::vector<double>*>>& chains,
                    const std::vector<std::vector<bool>>& deciding) {
  RunWarmup run;
  if (chains.empty()) return run;
  run.leftOut.resize(chains.front().size());
  for (std::size_t c = 0; c < chains.size(); ++c) {
    std::size_t chainEnd = 0;
    for (std::size_t s = 0; s < chains[c].size(); ++s) {
      const std::vector<double>& series = *chains[c][s];
      if (!deciding[c][s]) {
        run.leftOut[s].push_back(c);
        continue;
      }
      const WarmupEnd end = mserWarmup(series);
      chainEnd = std::max(chainEnd, end.draws);
      run.resolved = run.resolved && end.resolved;
    }
    run.chainEnds.push_back(chainEnd);
    run.draws = std::max(run.draws, chainEnd);
  }
  return run;
}

}  // namespace mvrcg
