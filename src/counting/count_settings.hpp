#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "chain/generator.hpp"
#include "chain/kernel/kernel.hpp"
#include "chain/target_set.hpp"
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
  Kernel kernel = DEFAULT_KERNEL;  // the proposals of the levels' chains
  unsigned threads = 1;            // chains per level, one thread each
  double relativeError = 0.01;     // of the whole estimate, split evenly over its factors

  bool operator==(const CountSettings&) const = default;
};

}  // namespace mvrcg
