#include "summary/diagnostics.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>
#include <numeric>

namespace mvrcg {

namespace {

double meanOf(const std::vector<double>& values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// Sample variance with the n - 1 denominator.
double varianceOf(const std::vector<double>& values) {
  const double mean = meanOf(values);
  double sum = 0.0;
  for (double v : values) sum += (v - mean) * (v - mean);
  return sum / static_cast<double>(values.size() - 1);
}

std::vector<double> pooled(const ChainDraws& chains) {
  std::vector<double> all;
  for (const auto& chain : chains) all.insert(all.end(), chain.begin(), chain.end());
  return all;
}

bool allEqual(const ChainDraws& chains) {
  const std::vector<double> all = pooled(chains);
  return std::adjacent_find(all.begin(), all.end(), std::not_equal_to<>()) == all.end();
}

// Each draw's distance from the median of all draws, which turns a difference in spread
// between chains into a difference in location that R-hat sees.
ChainDraws folded(const ChainDraws& chains) {
  std::vector<double> all = pooled(chains);
  const auto middle = all.begin() + static_cast<std::ptrdiff_t>(all.size() / 2);
  std::nth_element(all.begin(), middle, all.end());
  const double median =
      all.size() % 2 == 1 ? *middle : (*middle + *std::max_element(all.begin(), middle)) / 2.0;
  ChainDraws result = chains;
  for (auto& chain : result)
    for (double& v : chain) v = std::abs(v - median);
  return result;
}

// In-place radix-2 transform of a power-of-two length; `inverse` also divides by the length.
void fourierTransform(std::vector<std::complex<double>>& values, bool inverse) {
  const std::size_t n = values.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(values[i], values[j]);
  }
  // Twiddles taken from one table rather than by repeated multiplication, which would lose
  // accuracy over the million-draw series that long runs give.
  const double sign = inverse ? 1.0 : -1.0;
  std::vector<std::complex<double>> roots(n / 2);
  for (std::size_t k = 0; k < n / 2; ++k)
    roots[k] = std::polar(1.0, sign * 2.0 * std::numbers::pi * static_cast<double>(k) /
                                   static_cast<double>(n));
  for (std::size_t length = 2; length <= n; length <<= 1) {
    const std::size_t stride = n / length;
    for (std::size_t start = 0; start < n; start += length) {
      for (std::size_t k = 0; k < length / 2; ++k) {
        const std::complex<double> u = values[start + k];
        const std::complex<double> v = values[start + k + length / 2] * roots[k * stride];
        values[start + k] = u + v;
        values[start + k + length / 2] = u - v;
      }
    }
  }
  if (inverse)
    for (auto& v : values) v /= static_cast<double>(n);
}

}  // namespace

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

ChainDraws splitChains(const ChainDraws& chains) {
  ChainDraws halves;
  for (const auto& chain : chains) {
    const std::size_t half = chain.size() / 2;
    halves.emplace_back(chain.begin(), chain.begin() + static_cast<std::ptrdiff_t>(half));
    halves.emplace_back(chain.end() - static_cast<std::ptrdiff_t>(half), chain.end());
  }
  return halves;
}

ChainDraws rankNormalized(const ChainDraws& chains) {
  struct Draw {
    double value;
    std::size_t chain;
    std::size_t index;
  };
  std::vector<Draw> draws;
  for (std::size_t m = 0; m < chains.size(); ++m)
    for (std::size_t i = 0; i < chains[m].size(); ++i) draws.push_back({chains[m][i], m, i});
  std::sort(draws.begin(), draws.end(),
            [](const Draw& x, const Draw& y) { return x.value < y.value; });
  const double total = static_cast<double>(draws.size());
  ChainDraws result = chains;
  // One quantile per run of ties: the statistics of graphs are counts, with few distinct values.
  for (std::size_t first = 0; first < draws.size();) {
    std::size_t last = first;
    while (last + 1 < draws.size() && draws[last + 1].value == draws[first].value) ++last;
    const double rank = static_cast<double>(first + last) / 2.0 + 1.0;
    const double z = normalQuantile((rank - 0.375) / (total + 0.25));
    for (std::size_t k = first; k <= last; ++k) result[draws[k].chain][draws[k].index] = z;
    first = last + 1;
  }
  return result;
}

std::vector<double> autocovariance(const std::vector<double>& series) {
  const std::size_t n = series.size();
  // Zero padding to twice the length keeps the circular products from wrapping around.
  std::size_t size = 1;
  while (size < 2 * n) size <<= 1;
  const double mean = meanOf(series);
  std::vector<std::complex<double>> values(size);
  for (std::size_t i = 0; i < n; ++i) values[i] = series[i] - mean;
  fourierTransform(values, false);
  for (auto& v : values) v = std::norm(v);
  fourierTransform(values, true);
  std::vector<double> result(n);
  for (std::size_t t = 0; t < n; ++t) result[t] = values[t].real() / static_cast<double>(n);
  return result;
}

namespace {

// The between- and within-chain parts of the pooled variance estimate.
struct VarianceParts {
  double within;  // W: mean of the chains' sample variances
  double plus;    // var+ = (N - 1) / N * W + B / N
};

VarianceParts varianceParts(const ChainDraws& chains) {
  const double n = static_cast<double>(chains.front().size());
  std::vector<double> means;
  double within = 0.0;
  for (const auto& chain : chains) {
    means.push_back(meanOf(chain));
    within += varianceOf(chain);
  }
  within /= static_cast<double>(chains.size());
  const double betweenOverN = chains.size() > 1 ? varianceOf(means) : 0.0;
  return {within, (n - 1.0) / n * within + betweenOverN};
}

}  // namespace

double integratedAutocorrelationTime(const ChainDraws& chains) {
  const std::size_t n = chains.front().size();
  const double total = static_cast<double>(n * chains.size());
  std::vector<double> meanAutocovariance(n, 0.0);
  for (const auto& chain : chains) {
    const std::vector<double> gamma = autocovariance(chain);
    for (std::size_t t = 0; t < n; ++t) meanAutocovariance[t] += gamma[t];
  }
  for (double& g : meanAutocovariance) g /= static_cast<double>(chains.size());
  const VarianceParts parts = varianceParts(chains);
  const auto rho = [&](std::size_t t) {
    return t == 0 ? 1.0 : 1.0 - (parts.within - meanAutocovariance[t]) / parts.plus;
  };
  // Geyer's initial monotone sequence: for a reversible chain the sums of adjacent pairs of
  // autocorrelations are positive and decreasing, so pairs are added while positive, each capped
  // by the one before. The first pair always counts; the last lags, each estimated from a few
  // products only, are never looked at.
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
    even = rho(t);
    odd = rho(t + 1);
    stoppingPairCounts = even + odd >= 0.0;
  }
  // The first half of the pair at which the sum stopped is added as well, as Stan and its
  // successors do: it cuts the variance of the estimate for chains that alternate.
  const double lastHalf = stoppingPairCounts || even > 0.0 ? even : 0.0;
  const double sum = t == 0 ? -1.0 + 2.0 * (even + odd) : -1.0 + 2.0 * pairSum + lastHalf;
  return std::max(sum, 1.0 / std::log10(total));
}

double effectiveSampleSize(const ChainDraws& chains) {
  return static_cast<double>(chains.size() * chains.front().size()) /
         integratedAutocorrelationTime(chains);
}

double basicRhat(const ChainDraws& chains) {
  const VarianceParts parts = varianceParts(chains);
  if (parts.within == 0.0) return std::numeric_limits<double>::infinity();
  return std::sqrt(parts.plus / parts.within);
}

Diagnostics diagnose(const ChainDraws& chains) {
  Diagnostics result;
  const std::vector<double> all = pooled(chains);
  result.mean = meanOf(all);
  if (chains.front().size() < MIN_DRAWS_PER_CHAIN || allEqual(chains)) return result;

  const ChainDraws halves = splitChains(chains);
  result.iat = integratedAutocorrelationTime(halves);
  const double ess = static_cast<double>(halves.size() * halves.front().size()) / *result.iat;
  result.mcse = std::sqrt(varianceOf(all) / ess);
  const ChainDraws bulk = rankNormalized(halves);
  result.essBulk = effectiveSampleSize(bulk);
  result.rhat = basicRhat(bulk);
  // Folding two values about their midpoint leaves one value, with no spread to compare.
  if (const ChainDraws tail = splitChains(folded(chains)); !allEqual(tail))
    result.rhat = std::max(*result.rhat, basicRhat(rankNormalized(tail)));
  return result;
}

}  // namespace mvrcg
