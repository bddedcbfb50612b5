/*
 * Supplies the exact uniform means that the chains' estimates are held against. The node count and
 * the edge bounds decide between a stored table and a fresh enumeration; both give a count of
 * essential graphs and one total per statistic, which exactMean reduces to a fraction.
 */
#include "summary/exact_values.hpp"

#include <algorithm>
#include <numeric>
#include <thread>

#include "enumeration/graph_index.hpp"

namespace mvrcg {

namespace {

// The values on six nodes, as `mvrcg-enumerate 6` prints them, so that a summary need not wait
// for their enumeration; a test checks them against it.
constexpr std::int32_t TABULATED_NODES = 6;
// The count comes first, then the totals in the order of Statistic, which indexes them.
constexpr ExactValues SIX_NODES = {2596956, {3009735, 16350060, 2873340, 22233135, 1067825, 18154}};
// Without this, a higher limit would let exactValues return six-node numbers for a larger n.
static_assert(TABULATED_NODES == MAX_EXACT_NODES);

}  // namespace

Fraction exactMean(const ExactValues& values, Statistic statistic) {
  const std::uint64_t total = values.totals[statistic];
  // A total of 6 over 4 graphs has divisor 2 and gives 3/2; a zero total gives 0/1. The count must
  // not be zero.
  const std::uint64_t divisor = std::gcd(total, values.essentialGraphs);
  return {total / divisor, values.essentialGraphs / divisor};
}

std::string fractionText(Fraction fraction) {
  const std::string numerator = std::to_string(fraction.numerator);
  return fraction.denominator == 1 ? numerator
                                   : numerator + "/" + std::to_string(fraction.denominator);
}

ExactValues enumeratedValues(std::int32_t n, unsigned threads, const EdgeBounds& bounds) {
  const std::vector<enumeration::EquivalenceClass> classes =
      enumeration::equivalenceClasses(n, threads);
  ExactValues values;
  for (const enumeration::EquivalenceClass& c : classes) {
    const GraphMatrix graph = enumeration::graphAt(n, c.essentialGraph);
    // The bounds are tested on the essential graph, so a class counts once or not at all, whatever
    // its size.
    if (!withinBounds(bounds, graphTally(GraphView(graph), n))) continue;
    ++values.essentialGraphs;
    const GraphStatistics statistics = graphStatistics(graph);
    for (std::size_t s = 0; s < STATISTIC_COUNT; ++s)
      values.totals[s] += static_cast<std::uint64_t>(statistics[s]);
  }
  return values;
}

std::optional<ExactValues> exactValues(std::int32_t n, const EdgeBounds& bounds) {
  if (n < 0 || n > MAX_EXACT_NODES) return std::nullopt;
  if (n < TABULATED_NODES) return enumeratedValues(n, 1, bounds);
  // The table covers only the unbounded case.
  if (!bounds.any()) return SIX_NODES;
  // hardware_concurrency may return 0 when the number of cores is unknown, hence the floor of one
  // thread.
  return enumeratedValues(n, std::max(1u, std::thread::hardware_concurrency()), bounds);
}

}  // namespace mvrcg
