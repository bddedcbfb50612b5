#include "diagnostics/diagnostics.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <numeric>
#include <optional>
#include <span>
#include <utility>

#include "diagnostics/autocovariance.hpp"

namespace mvrcg {

namespace {

double meanOf(std::span<const double> values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// Sample variance with the n - 1 denominator, about the values' `mean`.
double varianceOf(std::span<const double> values, double mean) {
  double sum = 0.0;
  for (double v : values) sum += (v - mean) * (v - mean);
  return sum / static_cast<double>(values.size() - 1);
}

double varianceOf(std::span<const double> values) { return varianceOf(values, meanOf(values)); }

std::vector<double> pooled(std::span<const ChainView> chains) {
  std::vector<double> all;
  for (const auto& chain : chains) all.insert(all.end(), chain.begin(), chain.end());
  return all;
}

double pooledMean(std::span<const ChainView> chains) {
  double sum = 0.0;
  std::size_t count = 0;
  for (const auto& chain : chains) {
    sum = std::accumulate(chain.begin(), chain.end(), sum);
    count += chain.size();
  }
  return sum / static_cast<double>(count);
}

bool allEqual(std::span<const ChainView> chains) {
  const double first = chains.front().front();
  for (const auto& chain : chains)
    for (double v : chain)
      if (v != first) return false;
  return true;
}

// How often each whole number of a short range occurs among the draws, by its offset from the
// least: graph statistics count edges, and one pass without a search or a sort counts them.
struct OffsetCounts {
  double least = 0.0;
  std::vector<std::size_t> counts;  // of the value least + k at k
};

// Whole numbers fewer than this apart are counted by offset.
constexpr double MOST_OFFSETS_COUNTED = 4096;

// The counts by offset, or none where a draw is not a whole number or the range is too wide.
std::optional<OffsetCounts> offsetCounts(std::span<const ChainView> chains) {
  // Without any draw (or without a number among them) the bounds stay infinite.
  double least = std::numeric_limits<double>::infinity();
  double most = -least;
  for (const auto& chain : chains)
    for (double v : chain) {
      least = v < least ? v : least;
      most = v > most ? v : most;
    }
  // Beyond 2^52 a double need not tell whole numbers from others by their offsets.
  constexpr double LARGEST_EXACT = 4503599627370496.0;
  const double span = most - least;
  if (!(least >= -LARGEST_EXACT && most <= LARGEST_EXACT && span < MOST_OFFSETS_COUNTED) ||
      least != std::floor(least))
    return std::nullopt;
  OffsetCounts table{least, std::vector<std::size_t>(static_cast<std::size_t>(span) + 1, 0)};
  for (const auto& chain : chains)
    for (double v : chain) {
      const double offset = v - least;
      // Not a number, or a value between the whole numbers: the draws are not counted so.
      if (!(offset >= 0.0 && offset <= span)) return std::nullopt;
      const auto k = static_cast<std::size_t>(offset);
      if (least + static_cast<double>(k) != v) return std::nullopt;
      ++table.counts[k];
    }
  return table;
}

}  // namespace

ChainViews viewsOf(const ChainDraws& chains) {
  ChainViews views;
  views.reserve(chains.size());
  for (const auto& chain : chains) views.emplace_back(chain);
  return views;
}

double normalQuantile(double p) {
  // By symmetry from the lower half, where p keeps its precision: 1 - p is exact for p >= 0.5,
  // while P(Z <= x) - p near 1 would cancel most digits of the upper tail.
  if (p > 0.5) return -normalQuantile(1.0 - p);
  // Acklam's rational approximations (relative error below 1.2e-9), then one Halley step on
  // the exact distribution function, which brings the result to full double precision.
  static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                 -2.759285104469687e+02, 1.383577518672690e+02,
                                 -3.066479806614716e+01, 2.506628277459239e+00};
  static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                                 -1.556989798598866e+02, 6.680131188771972e+01,
                                 -1.328068155288572e+01};
  static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                 -2.400758277161838e+00, -2.549732539343734e+00,
                                 4.374664141464968e+00,  2.938163982698783e+00};
  static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01,
                                 2.445134137142996e+00, 3.754408661907416e+00};
  double x;
  if (p < 0.02425) {
    const double q = std::sqrt(-2.0 * std::log(p));
    x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1.0);
  } else {
    const double q = p - 0.5;
    const double r = q * q;
    x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
        (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1.0);
  }
  const double error = 0.5 * std::erfc(-x / std::numbers::sqrt2) - p;
  const double u = error * std::sqrt(2.0 * std::numbers::pi) * std::exp(x * x / 2.0);
  return x - u / (1.0 + x * u / 2.0);
}

ChainViews splitChains(std::span<const ChainView> chains) {
  ChainViews halves;
  for (const auto& chain : chains) {
    const std::size_t half = chain.size() / 2;
    halves.push_back(chain.first(half));
    halves.push_back(chain.last(half));
  }
  return halves;
}

ChainDraws splitChains(const ChainDraws& chains) {
  ChainDraws halves;
  for (const auto& half : splitChains(viewsOf(chains)))
    halves.emplace_back(half.begin(), half.end());
  return halves;
}

namespace {

// The distinct values of all draws in increasing order, each with how often it occurs. Graph
// statistics take few values, which a short sorted table collects in one pass; draws of many
// values are sorted instead.
struct ValueCounts {
  std::vector<double> values;
  std::vector<std::size_t> counts;
};

ValueCounts tableOf(const OffsetCounts& byOffset) {
  ValueCounts table;
  for (std::size_t k = 0; k < byOffset.counts.size(); ++k)
    if (byOffset.counts[k] > 0) {
      table.values.push_back(byOffset.least + static_cast<double>(k));
      table.counts.push_back(byOffset.counts[k]);
    }
  return table;
}

ValueCounts valueCounts(std::span<const ChainView> chains) {
  if (const auto byOffset = offsetCounts(chains)) return tableOf(*byOffset);
  constexpr std::size_t MOST_VALUES_TABLED = 256;
  ValueCounts table;
  std::size_t last = 0;  // the previous draw's entry: successive draws of a chain often agree
  for (const auto& chain : chains) {
    for (double v : chain) {
      if (last < table.values.size() && table.values[last] == v) {
        ++table.counts[last];
        continue;
      }
      const auto at = std::lower_bound(table.values.begin(), table.values.end(), v);
      const auto index = static_cast<std::size_t>(at - table.values.begin());
      last = index;
      if (at != table.values.end() && *at == v) {
        ++table.counts[index];
        continue;
      }
      if (table.values.size() == MOST_VALUES_TABLED) {
        std::vector<double> sorted = pooled(chains);
        std::sort(sorted.begin(), sorted.end());
        table = {};
        for (std::size_t first = 0; first < sorted.size();) {
          std::size_t end = first;
          while (end + 1 < sorted.size() && sorted[end + 1] == sorted[first]) ++end;
          table.values.push_back(sorted[first]);
          table.counts.push_back(end - first + 1);
          first = end + 1;
        }
        return table;
      }
      table.values.insert(at, v);
      table.counts.insert(table.counts.begin() + static_cast<std::ptrdiff_t>(index), 1);
    }
  }
  return table;
}

// The median of the draws that `table` counts: the middle one of an odd count, the mean of the
// two middle ones of an even count.
double medianOf(const ValueCounts& table) {
  std::size_t total = 0;
  for (std::size_t count : table.counts) total += count;
  // The value of the draw at `rank` (from 0) in sorted order.
  const auto valueAt = [&](std::size_t rank) {
    std::size_t k = 0;
    for (std::size_t below = 0; below + table.counts[k] <= rank; ++k) below += table.counts[k];
    return table.values[k];
  };
  const double middle = valueAt(total / 2);
  return total % 2 == 1 ? middle : (middle + valueAt(total / 2 - 1)) / 2.0;
}

// The median of all draws, as above.
double medianOf(std::span<const ChainView> chains) {
  if (const auto byOffset = offsetCounts(chains)) return medianOf(tableOf(*byOffset));
  std::vector<double> all = pooled(chains);
  const auto middle = all.begin() + static_cast<std::ptrdiff_t>(all.size() / 2);
  std::nth_element(all.begin(), middle, all.end());
  return all.size() % 2 == 1 ? *middle : (*middle + *std::max_element(all.begin(), middle)) / 2.0;
}

// The normal quantile of each entry's fractional rank, its ties at their average rank.
std::vector<double> rankQuantiles(const ValueCounts& table) {
  std::size_t total = 0;
  for (std::size_t count : table.counts) total += count;
  std::vector<double> quantiles;
  std::size_t below = 0;
  for (std::size_t count : table.counts) {
    const double rank = static_cast<double>(below) + static_cast<double>(count + 1) / 2.0;
    quantiles.push_back(normalQuantile((rank - 0.375) / (static_cast<double>(total) + 0.25)));
    below += count;
  }
  return quantiles;
}

// Each draw of `from` as `perEntry` at its entry of `table`, the draws' own table, written to
// the same place in `to` (which may be `from` itself).
void mapByEntry(const ValueCounts& table, const std::vector<double>& perEntry,
                std::span<const ChainView> from, ChainDraws& to) {
  // Whole-numbered values over a short range (the counts of a graph's edges) are looked up by
  // their offset from the least: a binary search per draw mispredicts its branches.
  const double least = table.values.front();
  const double span = table.values.back() - least;
  const bool wholeNumbers = std::all_of(table.values.begin(), table.values.end(), [](double v) {
    return std::isfinite(v) && v == std::floor(v);
  });
  if (wholeNumbers && span < MOST_OFFSETS_COUNTED) {
    std::vector<double> byOffset(static_cast<std::size_t>(span) + 1, 0.0);
    for (std::size_t k = 0; k < table.values.size(); ++k)
      byOffset[static_cast<std::size_t>(table.values[k] - least)] = perEntry[k];
    for (std::size_t c = 0; c < from.size(); ++c)
      std::transform(from[c].begin(), from[c].end(), to[c].begin(),
                     [&](double v) { return byOffset[static_cast<std::size_t>(v - least)]; });
    return;
  }
  std::size_t last = 0;
  for (std::size_t c = 0; c < from.size(); ++c)
    std::transform(from[c].begin(), from[c].end(), to[c].begin(), [&](double v) {
      if (table.values[last] != v)
        last = static_cast<std::size_t>(
            std::lower_bound(table.values.begin(), table.values.end(), v) - table.values.begin());
      return perEntry[last];
    });
}

// rankNormalized in place.
void rankNormalize(ChainDraws& chains) {
  const ValueCounts table = valueCounts(viewsOf(chains));
  mapByEntry(table, rankQuantiles(table), viewsOf(chains), chains);
}

// The table of the distances |v - median| of the draws that `table` counts, and the entry of
// each of its values there: the folded draws' table without a pass over the draws.
struct FoldedCounts {
  ValueCounts table;
  std::vector<std::size_t> entryOf;
};

FoldedCounts foldedAbout(const ValueCounts& table, double median) {
  const std::size_t size = table.values.size();
  std::vector<double> distance(size);
  for (std::size_t k = 0; k < size; ++k) distance[k] = std::abs(table.values[k] - median);
  std::vector<std::size_t> order(size);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::size_t x, std::size_t y) { return distance[x] < distance[y]; });
  FoldedCounts folded{{}, std::vector<std::size_t>(size)};
  for (std::size_t k : order) {
    if (folded.table.values.empty() || folded.table.values.back() != distance[k]) {
      folded.table.values.push_back(distance[k]);
      folded.table.counts.push_back(0);
    }
    folded.table.counts.back() += table.counts[k];
    folded.entryOf[k] = folded.table.values.size() - 1;
  }
  return folded;
}

}  // namespace

double pooledVariance(std::span<const ChainView> chains) {
  const double mean = pooledMean(chains);
  double sum = 0.0;
  std::size_t count = 0;
  for (const auto& chain : chains) {
    for (double v : chain) sum += (v - mean) * (v - mean);
    count += chain.size();
  }
  return sum / static_cast<double>(count - 1);
}

ChainDraws rankNormalized(ChainDraws chains) {
  rankNormalize(chains);
  return chains;
}

namespace {

// The between- and within-chain parts of the pooled variance estimate.
struct VarianceParts {
  double within;  // W: mean of the chains' sample variances
  double plus;    // var+ = (N - 1) / N * W + B / N
};

VarianceParts varianceParts(std::span<const ChainView> chains) {
  const double n = static_cast<double>(chains.front().size());
  std::vector<double> means;
  double within = 0.0;
  for (const auto& chain : chains) {
    means.push_back(meanOf(chain));
    within += varianceOf(chain, means.back());
  }
  within /= static_cast<double>(chains.size());
  const double betweenOverN = chains.size() > 1 ? varianceOf(means) : 0.0;
  return {within, (n - 1.0) / n * within + betweenOverN};
}

// Geyer's initial monotone sequence over the autocorrelations rho(t) = 1 - (W - gamma(t)) / var+
// of chains of `n` draws, from the mean autocovariances of the lags computed so far; none when
// the sum needs a lag beyond them. For a reversible chain the sums of adjacent pairs of
// autocorrelations are positive and decreasing, so pairs are added while positive, each capped
// by the one before. The first pair always counts; the last lags, each estimated from a few
// products only, are never looked at.
std::optional<double> initialMonotoneSum(const std::vector<double>& meanAutocovariance,
                                         const VarianceParts& parts, std::size_t n) {
  // Every lag is there once lags == n, so the sum always ends then.
  const std::size_t lags = meanAutocovariance.size();
  const auto rho = [&](std::size_t t) {
    return t == 0 ? 1.0 : 1.0 - (parts.within - meanAutocovariance[t]) / parts.plus;
  };
  double even = 1.0;
  double odd = rho(1);
  double pairSum = 0.0;
  double cap = std::numeric_limits<double>::infinity();
  std::size_t t = 0;
  bool stoppingPairCounts = true;
  while (t + 5 < n && even + odd > 0.0) {
    cap = std::min(cap, even + odd);
    pairSum += cap;
    t += 2;
    if (t + 1 >= lags) return std::nullopt;
    even = rho(t);
    odd = rho(t + 1);
    stoppingPairCounts = even + odd >= 0.0;
  }
  // The first half of the pair at which the sum stopped is added as well, as Stan and its
  // successors do: it cuts the variance of the estimate for chains that alternate.
  const double lastHalf = stoppingPairCounts || even > 0.0 ? even : 0.0;
  return t == 0 ? -1.0 + 2.0 * (even + odd) : -1.0 + 2.0 * pairSum + lastHalf;
}

// The lags computed first; each further round takes eight times as many.
constexpr std::size_t FIRST_LAGS = 1024;

// integratedAutocorrelationTime of chains whose variance parts are `parts`.
double integratedAutocorrelationTime(std::span<const ChainView> chains,
                                     const VarianceParts& parts) {
  const std::size_t n = chains.front().size();
  const double total = static_cast<double>(n * chains.size());
  // Only the lags up to where the sum stops are needed, and that is rarely more than a few
  // autocorrelation times: they are computed in rounds of growing length, each in time
  // proportional to the draws times the logarithm of its lags.
  for (std::size_t lags = std::min(n, FIRST_LAGS);; lags = std::min(n, 8 * lags)) {
    std::vector<double> meanAutocovariance(lags, 0.0);
    for (const auto& chain : chains) {
      const std::vector<double> gamma = autocovariance(chain, lags);
      for (std::size_t t = 0; t < lags; ++t) meanAutocovariance[t] += gamma[t];
    }
    for (double& g : meanAutocovariance) g /= static_cast<double>(chains.size());
    if (const auto sum = initialMonotoneSum(meanAutocovariance, parts, n))
      return std::max(*sum, 1.0 / std::log10(total));
  }
}

double rhatOf(const VarianceParts& parts) {
  if (parts.within == 0.0) return std::numeric_limits<double>::infinity();
  return std::sqrt(parts.plus / parts.within);
}

}  // namespace

double integratedAutocorrelationTime(std::span<const ChainView> chains) {
  return integratedAutocorrelationTime(chains, varianceParts(chains));
}

double effectiveSampleSize(std::span<const ChainView> chains) {
  return static_cast<double>(chains.size() * chains.front().size()) /
         integratedAutocorrelationTime(chains);
}

double basicRhat(std::span<const ChainView> chains) { return rhatOf(varianceParts(chains)); }

Diagnostics diagnose(std::span<const ChainView> chains) {
  Diagnostics result;
  result.mean = pooledMean(chains);
  if (chains.front().size() < MIN_DRAWS_PER_CHAIN || allEqual(chains)) return result;

  const ChainViews halves = splitChains(chains);
  result.iat = integratedAutocorrelationTime(halves);
  const double ess = static_cast<double>(halves.size() * halves.front().size()) / *result.iat;
  result.mcse = std::sqrt(pooledVariance(chains) / ess);
  // One working copy of the halves, the summary diagnosing several statistics of long runs at
  // once, filled from the one table of the halves' values: with their rank-normalised values
  // for the bulk, then with those of their distances from the median of all draws (which turn
  // a difference in spread between chains into a difference in location that R-hat sees).
  const ValueCounts table = valueCounts(halves);
  ChainDraws working(halves.size(), std::vector<double>(halves.front().size()));
  mapByEntry(table, rankQuantiles(table), halves, working);
  const ChainViews ranked = viewsOf(working);
  const VarianceParts bulk = varianceParts(ranked);
  result.essBulk = static_cast<double>(ranked.size() * ranked.front().size()) /
                   integratedAutocorrelationTime(ranked, bulk);
  result.rhat = rhatOf(bulk);
  // The halves hold every draw unless a chain's middle one was dropped.
  const bool halvesHoldAll =
      std::all_of(chains.begin(), chains.end(), [](ChainView c) { return c.size() % 2 == 0; });
  const FoldedCounts folded =
      foldedAbout(table, halvesHoldAll ? medianOf(table) : medianOf(chains));
  // Folding two values about their midpoint leaves one value, with no spread to compare.
  if (folded.table.values.size() > 1) {
    const std::vector<double> foldedQuantiles = rankQuantiles(folded.table);
    std::vector<double> perEntry;
    for (std::size_t entry : folded.entryOf) perEntry.push_back(foldedQuantiles[entry]);
    mapByEntry(table, perEntry, halves, working);
    result.rhat = std::max(*result.rhat, basicRhat(ranked));
  }
  return result;
}

}  // namespace mvrcg
