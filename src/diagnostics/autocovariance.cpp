#include "diagnostics/autocovariance.hpp"

#include <algorithm>
#include <array>
#include <complex>
#include <memory>
#include <numbers>
#include <numeric>
#include <optional>

namespace mvrcg {

namespace {

using Complex = std::complex<double>;

// Forward radix-2 transforms of one power-of-two length. The twiddles of each stage come from a
// table of their own, in order, rather than from repeated multiplication, which would lose
// accuracy over long blocks; the products are written out in real arithmetic, which the
// compiler keeps free of the checks of complex multiplication.
class FourierTransform {
 public:
  explicit FourierTransform(std::size_t size) : size_(size), reversed_(size), roots_(size) {
    std::size_t bits = 0;
    while ((std::size_t{1} << bits) < size) ++bits;
    for (std::size_t i = 0; i < size; ++i) {
      std::size_t r = 0;
      for (std::size_t b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
      reversed_[i] = r;
    }
    // roots_[half + k] = exp(-2 pi i k / (2 half)) for the stage of length 2 half.
    for (std::size_t half = 1; half < size; half <<= 1)
      for (std::size_t k = 0; k < half; ++k)
        roots_[half + k] =
            std::polar(1.0, -std::numbers::pi * static_cast<double>(k) / static_cast<double>(half));
  }

  void operator()(std::vector<Complex>& values) const {
    for (std::size_t i = 0; i < size_; ++i)
      if (i < reversed_[i]) std::swap(values[i], values[reversed_[i]]);
    for (std::size_t half = 1; half < size_; half <<= 1) {
      const Complex* roots = roots_.data() + half;
      for (std::size_t start = 0; start < size_; start += 2 * half) {
        Complex* low = values.data() + start;
        Complex* high = low + half;
        for (std::size_t k = 0; k < half; ++k) {
          const double re = high[k].real() * roots[k].real() - high[k].imag() * roots[k].imag();
          const double im = high[k].real() * roots[k].imag() + high[k].imag() * roots[k].real();
          const Complex u = low[k];
          low[k] = {u.real() + re, u.imag() + im};
          high[k] = {u.real() - re, u.imag() - im};
        }
      }
    }
  }

 private:
  std::size_t size_;
  std::vector<std::size_t> reversed_;
  std::vector<Complex> roots_;
};

// The transform of a length of up to 2^16, built once per thread: its tables take as long as a
// transform, and the diagnostics of many short series (a planned run's checks, the warm-up of
// each statistic of each chain) ask for the same few lengths again and again.
const FourierTransform* reusedTransform(std::size_t size) {
  constexpr std::size_t MOST_BITS = 16;
  thread_local std::array<std::unique_ptr<FourierTransform>, MOST_BITS + 1> built;
  std::size_t bits = 0;
  while ((std::size_t{1} << bits) < size) ++bits;
  if (bits > MOST_BITS) return nullptr;
  if (!built[bits]) built[bits] = std::make_unique<FourierTransform>(size);
  return built[bits].get();
}

}  // namespace

std::vector<double> autocovariance(std::span<const double> series, std::size_t lags) {
  const std::size_t n = series.size();
  lags = std::min(lags, n);
  if (lags == 0) return {};
  std::size_t block = 1;
  while (block < lags) block <<= 1;
  if (block >= n) {
    block = 1;
    while (block < n) block <<= 1;
  }
  const std::size_t size = 2 * block;
  std::optional<FourierTransform> longTransform;
  const FourierTransform* reused = reusedTransform(size);
  const FourierTransform& transform = reused ? *reused : longTransform.emplace(size);
  const double mean = std::accumulate(series.begin(), series.end(), 0.0) / static_cast<double>(n);

  // With a_b the b-th block of the centred series, zero-padded to 2B, and c_b the 2B draws from
  // its start, sum_i a_b[i] c_b[i + t] for t < B is their circular correlation without wrap;
  // summed over the blocks it is N gamma(t). c_b is a_b plus a_(b+1) shifted by B, half the
  // length, whose transform is that of a_(b+1) times (-1)^k. So one transform serves each block,
  // and one inverse transform the summed spectra at the end. Two real blocks share a complex
  // transform, block b as the real part and block b + 1 as the imaginary part.
  const std::size_t blocks = (n + block - 1) / block;
  std::vector<Complex> pair(size);
  // The transforms of blocks b and b + 1, from the transform of the pair that starts at b.
  std::vector<Complex> even(size);
  std::vector<Complex> odd(size);
  const auto transformPair = [&](std::size_t b) {
    std::fill(pair.begin(), pair.end(), Complex());
    for (std::size_t part = 0; part < 2; ++part) {
      const std::size_t first = std::min(n, (b + part) * block);
      const std::size_t last = std::min(n, first + block);
      for (std::size_t i = first; i < last; ++i)
        reinterpret_cast<double(&)[2]>(pair[i - first])[part] = series[i] - mean;
    }
    transform(pair);
    for (std::size_t k = 0; k < size; ++k) {
      const Complex mirrored = std::conj(pair[k == 0 ? 0 : size - k]);
      even[k] = 0.5 * (pair[k] + mirrored);
      const Complex difference = pair[k] - mirrored;
      odd[k] = {0.5 * difference.imag(), -0.5 * difference.real()};
    }
  };
  std::vector<Complex> spectrum(size);
  // In real arithmetic on the parts, even and odd k apart: a complex temporary per k is built
  // on the stack in halves and read back whole, which stalls every iteration.
  const auto add = [&](const std::vector<Complex>& current, const std::vector<Complex>& next,
                       bool nextIsZero) {
    const double* c = reinterpret_cast<const double*>(current.data());
    const double* d = reinterpret_cast<const double*>(next.data());
    double* s = reinterpret_cast<double*>(spectrum.data());
    const auto accumulate = [&](std::size_t k, double sumRe, double sumIm) {
      const double re = c[2 * k];
      const double im = c[2 * k + 1];
      s[2 * k] += re * sumRe + im * sumIm;
      s[2 * k + 1] += re * sumIm - im * sumRe;
    };
    if (nextIsZero) {
      for (std::size_t k = 0; k < size; ++k) accumulate(k, c[2 * k], c[2 * k + 1]);
      return;
    }
    for (std::size_t k = 0; k < size; k += 2) {
      accumulate(k, c[2 * k] + d[2 * k], c[2 * k + 1] + d[2 * k + 1]);
      accumulate(k + 1, c[2 * k + 2] - d[2 * k + 2], c[2 * k + 3] - d[2 * k + 3]);
    }
  };
  std::vector<Complex> following(size);
  transformPair(0);
  for (std::size_t b = 0; b < blocks; b += 2) {
    // Block b with b + 1, then b + 1 with b + 2, the first block of the next pair.
    add(even, odd, b + 1 >= blocks);
    if (b + 1 >= blocks) break;
    std::swap(odd, following);
    if (b + 2 < blocks) transformPair(b + 2);
    add(following, even, b + 2 >= blocks);
  }
  // The inverse transform at t is the forward one at -t, over the length.
  transform(spectrum);
  std::vector<double> result(lags);
  for (std::size_t t = 0; t < lags; ++t)
    result[t] =
        spectrum[t == 0 ? 0 : size - t].real() / static_cast<double>(size) / static_cast<double>(n);
  return result;
}

}  // namespace mvrcg
