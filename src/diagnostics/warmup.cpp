#include "diagnostics/warmup.hpp"

#include <algorithm>
#include <limits>

namespace mvrcg {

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
  std::size_t best = 0;
  for (std::size_t d = 1; d <= largest; ++d)
    if (criterion[d] < criterion[best]) best = d;
  return {best * MSER_BATCH, best < largest};
}

WarmupEnd latestWarmupEnd(const std::vector<const std::vector<double>*>& series) {
  WarmupEnd latest;
  for (const std::vector<double>* s : series) {
    const WarmupEnd end = mserWarmup(*s);
    latest.draws = std::max(latest.draws, end.draws);
    latest.resolved = latest.resolved && end.resolved;
  }
  return latest;
}

}  // namespace mvrcg
