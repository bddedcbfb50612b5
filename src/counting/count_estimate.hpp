#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chain/target_set.hpp"
#include "counting/level_ratio.hpp"
#include "graph/edge_counts.hpp"

namespace mvrcg {

// What mvrcg-count estimates: the number of essential graphs within the bounds (all of them
// without a bound), or the share of them that has a property.
enum class Share { None, NoBidirected, UndirectedOnly };

// The shares and the indicator statistic whose mean each is. A share is named as --share,
// the count's output and the language packages name it, and is also taken by the statistic's
// names (statisticNamed): undirected_only is the no_directed_no_bidirected statistic.
struct ShareRow {
  Share share;
  const char* name;
  Statistic statistic;
};
inline constexpr ShareRow SHARES[] = {
    {Share::NoBidirected, "no_bidirected", STAT_NO_BIDIRECTED},
    {Share::UndirectedOnly, "undirected_only", STAT_NO_DIRECTED_NO_BIDIRECTED},
};

// By the share's name or its statistic's; none for another name.
std::optional<Share> shareNamed(const std::string& name);
// "no_bidirected or undirected_only", to offer in a message.
std::string shareNames();
const char* shareName(Share share);

// The most nodes a count takes: beyond this the chain's levels take far longer than anyone waits.
inline constexpr std::int32_t MAX_COUNT_NODES = 4096;

// The smallest relative standard error a count may aim at: the transitions grow as its inverse
// square, so that below this a run would take a hundred times the default's and far more.
inline constexpr double MIN_RELATIVE_ERROR = 0.001;

struct CountSettings {
  std::int32_t n = 0;
  EdgeBounds bounds;
  Share share = Share::None;
  std::uint32_t seed = 0;
  Generator generator = DEFAULT_GENERATOR;
  Kernel kernel = Kernel::Local;  // the proposals of the levels' chains
  unsigned threads = 1;           // chains per level, one thread each
  double relativeError = 0.01;    // of the whole estimate, split evenly over its factors
};

// The estimate as a product of ratios of nested sets, P(A_{i+1} | A_i) from A_0 = the bounded
// set: a count is the exact size of the last set over the product, a share the product itself.
struct CountEstimate {
  double estimate = 0.0;
  double standardError = 0.0;     // by the delta method over the independent factors
  double logStandardError = 0.0;  // of the natural logarithm of the estimate
  double low = 0.0;               // the 95 % interval exp(log estimate -+ 1.96 logStandardError)
  double high = 0.0;
  std::uint64_t baseSize = 0;  // the exact size of the last set (for a count)
  std::vector<LevelRatio> levels;
  std::int64_t transitions = 0;
};

// The exact number of essential graphs on n nodes with at most two edges within `bounds`: the
// empty graph, the single undirected edges, the pairs of undirected edges (apart or meeting in
// a node) and the colliders a -> c <- b, each kept where its counts are within the bounds.
std::uint64_t smallGraphCount(std::int32_t n, const EdgeBounds& bounds);

// The estimate, by ladders of bounds whose every set the chain's moves connect (boundsProblem).
// The levels are chosen from a short run on the bounded set: edge bounds from its median edge
// count down to 2 (a count), bidirected bounds from its median down to 0, then for
// undirected_only directed bounds the same way (a share).
// `finished`, where given, is told of each level as it is done: its number from 1, the number
// of levels and its ratio.
using LevelFinished = std::function<void(std::size_t, std::size_t, const LevelRatio&)>;
CountEstimate estimateCount(const CountSettings& settings, const LevelFinished& finished = {});

// Why the chains of one level (settings.threads of them, on settings.n nodes) cannot fit the
// memory available, or none: decided before any chain is made.
std::optional<Problem> countMemoryProblem(const CountSettings& settings);

}  // namespace mvrcg
