#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace mvrcg {

// gamma(t) = (1/N) sum_i (x_i - mean)(x_{i+t} - mean) of a series of N >= 1 draws, for the lags
// t = 0 .. min(lags, N) - 1. The series is cut into blocks of a power of two B >= lags (or one
// block for all), and the products of each block with itself and the next are summed in the
// frequency domain: time proportional to N log B, memory to B beside the series.
std::vector<double> autocovariance(std::span<const double> series, std::size_t lags);
inline std::vector<double> autocovariance(const std::vector<double>& series, std::size_t lags) {
  return autocovariance(std::span<const double>(series), lags);
}

// Every lag, t = 0 .. N - 1.
inline std::vector<double> autocovariance(const std::vector<double>& series) {
  return autocovariance(series, series.size());
}

}  // namespace mvrcg
