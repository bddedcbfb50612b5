#include "counting/ratio_estimate.hpp"

#include <algorithm>
#include <cmath>

#include "diagnostics/diagnostics.hpp"

namespace mvrcg {

namespace {

// One draw in four, the earliest, is warm-up. A tenth left short chains (those of many threads or
// of a loose --rel-error) with a trace of their climb from the empty graph, which lies in every
// inner set: their ratios came out high and their counts low, by about a quarter of a standard
// error at --rel-error 0.05 on six nodes.
constexpr std::size_t WARMUP_SHARE = 4;

}  // namespace

void mergeBlocks(LevelDraws& draws) {
  if (draws.blocks.empty() || draws.blocks[0].size() <= MAX_BLOCKS) return;
  for (std::vector<double>& blocks : draws.blocks) {
    for (std::size_t b = 0; 2 * b + 1 < blocks.size(); ++b)
      blocks[b] = (blocks[2 * b] + blocks[2 * b + 1]) / 2.0;
    blocks.resize(blocks.size() / 2);
  }
  draws.blockSize *= 2;
}

RatioEstimate estimateRatio(const LevelDraws& draws) {
  const std::size_t warmup = draws.blocks[0].size() / WARMUP_SHARE;
  ChainDraws series;
  double sum = 0.0;
  for (const std::vector<double>& blocks : draws.blocks) {
    series.emplace_back(blocks.begin() + static_cast<std::ptrdiff_t>(warmup), blocks.end());
    for (const double v : series.back()) sum += v;
  }
  const auto blocks = static_cast<std::int64_t>(series.size() * series[0].size());
  RatioEstimate result;
  const double p = sum / static_cast<double>(blocks);
  result.ratio = p;
  result.draws = blocks * draws.blockSize;
  bool varied = false;
  for (const auto& chain : series)
    varied =
        varied || std::any_of(chain.begin(), chain.end(), [&](double v) { return v != chain[0]; });
  varied = varied || std::any_of(series.begin(), series.end(),
                                 [&](const auto& c) { return c[0] != series[0][0]; });
  result.alike = !(varied && p > 0.0 && p < 1.0);
  if (result.alike) {
    result.effectiveSampleSize = static_cast<double>(result.draws);
    result.standardError = 1.0 / static_cast<double>(result.draws);
    return result;
  }
  // The variance of p from the blocks, and the draws it is worth.
  double squares = 0.0;
  for (const auto& chain : series)
    for (const double v : chain) squares += (v - p) * (v - p);
  const double blockVariance = squares / static_cast<double>(blocks);
  const double variance = blockVariance / effectiveSampleSize(series);
  result.standardError = std::sqrt(variance);
  result.effectiveSampleSize =
      std::min(static_cast<double>(result.draws), p * (1.0 - p) / variance);
  return result;
}

bool ratioSettled(const RatioEstimate& estimate, double relativeError, std::int64_t drawsPerChain,
                  bool last) {
  if (last) return true;
  if (estimate.alike) return drawsPerChain >= ALIKE_DRAWS;
  return estimate.standardError <= relativeError * estimate.ratio;
}

}  // namespace mvrcg
