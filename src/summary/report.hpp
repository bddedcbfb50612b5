#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chain/kernel/kernel.hpp"
#include "diagnostics/chain_disagreement.hpp"
#include "diagnostics/diagnostics.hpp"

namespace mvrcg {

// Of an indicator's draws: how many are 1, of how many.
struct Hits {
  std::int64_t hits = 0;
  std::int64_t draws = 0;
};

// The chain whose mean of a statistic lies apart from the other chains' (disagreeingChain).
struct ApartChain {
  std::int32_t chainId = 0;
  ChainDisagreement test;
};

struct StatisticSummary {
  std::string name;
  Diagnostics diagnostics;
  std::optional<double> exact = std::nullopt;  // what the mean estimates, where it is known
  std::optional<Hits> hits = std::nullopt;     // for an indicator
  // Transitions of the chain between two consecutive draws (n_itsBetweenSamples times the
  // thinning); 0 or less where there are none.
  std::int64_t transitionsPerDraw = 0;
  // The draws of all chains behind the diagnostics; 0 where not counted.
  std::int64_t draws = 0;
  std::optional<ApartChain> apartChain = std::nullopt;
};

// The integrated autocorrelation time in transitions of the chain: iat times
// transitionsPerDraw; none where either is missing.
std::optional<double> iatInTransitions(const StatisticSummary& summary);

// The n_itsBetweenSamples that makes consecutive samples near-independent: suggestedSpacing of
// the statistic's iat at its transitionsPerDraw and draws; none where iat or spacing is missing.
std::optional<double> suggestedTransitions(const StatisticSummary& summary);

// How many Monte Carlo standard errors the mean lies above the exact value (below when
// negative); none without an exact value or a standard error.
std::optional<double> standardErrorsFromExact(const StatisticSummary& summary);

// Rows of text cells under a header row; the summary's columns are chosen in one place,
// summaryTable, and both output forms take whatever columns it gives.
struct Table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

// For reading (four significant digits, fewer for ESS and R-hat) or for further work (ten).
enum class NumberStyle { Rounded, Full };

// A number in a printf format; "NA" for none, "inf" for infinity.
std::string formatted(std::optional<double> value, const char* format);

// One row per statistic: statistic, mean, mcse, ess_bulk, rhat, where the statistics have exact
// values exact and z (standardErrorsFromExact), then iat (iatInTransitions) and suggested_its
// (suggestedTransitions). An undefined value is "NA", an infinite R-hat "inf".
Table summaryTable(const std::vector<StatisticSummary>& summaries, NumberStyle style);

// The first column left-aligned, the others right-aligned, two blanks between columns.
std::string alignedText(const Table& table);

// Comma-separated, a header line first. No cell holds a comma or a quote.
std::string csvText(const Table& table);

inline constexpr double RHAT_LIMIT = 1.01;
inline constexpr double ESS_LIMIT = 400.0;
// The independent hits and misses that the normal approximation behind an indicator's mcse
// needs, as for a binomial count.
inline constexpr double MIN_INDEPENDENT_HITS = 10.0;

// The statistic with the largest suggestedTransitions; none where no statistic has one.
const StatisticSummary* slowestStatistic(const std::vector<StatisticSummary>& summaries);

// The --thin K of the summary that keeps samples `transitions` apart in a run that writes one
// every `transitionsPerSample` transitions: transitions over transitionsPerSample, rounded up.
std::int64_t thinFor(double transitions, std::int64_t transitionsPerSample);

// The note on the spacing, from the statistic with the largest suggestedTransitions, for kept
// samples every `thin`-th of a run that writes one every `transitionsPerSample` transitions:
// - where its kept samples are near-independent (nearIndependent), "note: the samples (or: the
//   kept samples (every K-th sample)) are near-independent in every statistic (iat at most 1.2
//   kept samples): a spacing of N transitions suffices";
// - else "note: near-independent samples of every statistic take n_itsBetweenSamples of about N
//   (suggested_its of STATISTIC, the slowest), or --thin K for this run", after --thin led by
//   "the kept samples (every K-th sample) are not near-independent: STATISTIC has an iat of X
//   kept samples;". The --thin part (thinFor) only where the run has transitions between
//   samples, and where that thinning would leave a statistic an ESS below ESS_LIMIT, it says so.
// None where no statistic has a suggestion.
std::optional<std::string> spacingLine(const std::vector<StatisticSummary>& summaries,
                                       std::int64_t thin, std::int64_t transitionsPerSample);

// An indicator's hits or misses, whichever are fewer, over its autocorrelation time (at least
// 1): about how many independent draws they are worth. None for a statistic that is not an
// indicator or has no autocorrelation time.
std::optional<double> independentHits(const StatisticSummary& summary);

// A "warning: " line for each statistic whose R-hat is above RHAT_LIMIT, whose ESS is below
// ESS_LIMIT or, for an indicator, whose independent hits or misses are fewer than
// MIN_INDEPENDENT_HITS, and a "note: " line for each statistic whose ESS and R-hat are
// undefined.
std::vector<std::string> warningLines(const std::vector<StatisticSummary>& summaries,
                                      std::size_t samplesPerChain);

// From this many nodes on, a chain of the default kernel has been seen to stay in one region of
// the graphs for a whole long run while other chains of the same run stayed in another.
inline constexpr std::int32_t APART_CHAIN_NODES = 32;

// From this many nodes on, the component kernel gives the most ESS per CPU-second of the
// slowest statistic, and on 64 nodes it kept no chain apart where the others kept some; below,
// the mixed kernel gives the most (measured in docs/performance.md, "Proposal kernels").
inline constexpr std::int32_t COMPONENT_KERNEL_NODES = 16;

// The kernel to advise for a run on `nodes` nodes.
Kernel advisedKernel(std::int32_t nodes);

// One "warning: " line per chain that lies apart from the others in some statistic, naming the
// chain and each such statistic with its mean, the others' and z, and advising more chains and,
// where the run's `kernel` lacks its moves, advisedKernel(nodes). For a single chain on
// APART_CHAIN_NODES nodes or more, a "note: " line that one chain cannot show this.
std::vector<std::string> apartChainLines(const std::vector<StatisticSummary>& summaries,
                                         std::size_t chains, std::int32_t nodes, Kernel kernel);

}  // namespace mvrcg
