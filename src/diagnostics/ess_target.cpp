#include "diagnostics/ess_target.hpp"

#include <algorithm>
#include <cmath>

#include "diagnostics/warmup.hpp"

namespace mvrcg {

namespace {

ChainDraws every(const ChainDraws& chains, std::int64_t first, std::int64_t step) {
  ChainDraws kept;
  for (const auto& chain : chains) {
    std::vector<double>& series = kept.emplace_back();
    for (auto i = static_cast<std::size_t>(first); i < chain.size();
         i += static_cast<std::size_t>(step))
      series.push_back(chain[i]);
  }
  return kept;
}

}  // namespace

TargetCheck checkTarget(const std::vector<ChainDraws>& statistics, double targetEss) {
  TargetCheck check;
  if (statistics.empty() || statistics.front().empty()) return check;
  check.samples = static_cast<std::int64_t>(statistics.front().front().size());
  std::vector<std::vector<const std::vector<double>*>> series(statistics.front().size());
  for (const ChainDraws& chains : statistics)
    for (std::size_t c = 0; c < chains.size(); ++c) series[c].push_back(&chains[c]);
  const RunWarmup end = runWarmup(series);
  check.warmupFound = end.resolved;
  check.warmup = static_cast<std::int64_t>(end.draws);
  for (const ChainDraws& chains : statistics) {
    const ChainDraws after = every(chains, check.warmup, 1);
    if (after.front().size() < MIN_DRAWS_PER_CHAIN) continue;
    if (const auto iat = diagnose(after).iat)
      check.thin = std::max(check.thin, static_cast<std::int64_t>(std::ceil(2.0 * *iat)));
  }
  bool measured = false;
  bool allMet = true;
  for (std::size_t s = 0; s < statistics.size(); ++s) {
    const ChainDraws kept = every(statistics[s], check.warmup, check.thin);
    check.kept = static_cast<std::int64_t>(kept.front().size());
    if (kept.front().size() < MIN_DRAWS_PER_CHAIN) {
      allMet = false;
      continue;
    }
    const Diagnostics d = diagnose(kept);
    if (!d.essBulk || !d.rhat) continue;
    measured = true;
    if (!check.leastEss || *d.essBulk < *check.leastEss) {
      check.leastEss = d.essBulk;
      check.leastEssStatistic = s;
    }
    if (!check.largestRhat || *d.rhat > *check.largestRhat) {
      check.largestRhat = d.rhat;
      check.largestRhatStatistic = s;
    }
    allMet = allMet && *d.essBulk >= targetEss && *d.rhat <= TARGET_RHAT;
  }
  check.reached = check.warmupFound && measured && allMet;
  return check;
}

std::int64_t nextTargetCheck(std::int64_t checked, std::int64_t samples) {
  constexpr std::int64_t LEAST_STEP = 1000;
  return std::min(samples, checked + std::max(LEAST_STEP, checked / 5));
}

}  // namespace mvrcg
