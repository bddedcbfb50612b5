// The chain's visits on four nodes, against the uniform distribution over all essential graphs.
//
// The proposal is symmetric and the acceptance is Metropolis with ratio 1, so the chain's
// stationary distribution is uniform over the essential graphs it can reach. Draws taken far
// enough apart are then close to independent uniform draws, and their visit counts must pass a
// chi-square test against uniform.
//
// How far apart: for S equally likely states, the chi-square statistic of N draws taken k
// transitions apart from the stationary chain has the expectation
//   (S - 1) + 2 sum_{j>=1} (1 - j/N) e(jk),   e(t) = S P(X_t = X_0) - 1,
// since the covariances of the state indicators, weighted by 1/(1/S), add up to e(t). So e(t),
// the excess over 1/S of the chance of being at the same graph t transitions later, is the
// autocorrelation that matters here; it is 0 for independent draws. For a reversible chain
// e(t) is the sum of t-th powers of the transition matrix's eigenvalues other than 1, so for an
// even k every term is non-negative and e(jk) <= e(k)^j. The test measures e on a pilot stretch
// of the chain and takes the first lag k (a multiple of 100) with e(k) <= 1/2: the statistic is
// then inflated by at most 2 e(k) / (1 - e(k)) <= 2, a tenth of its standard deviation
// sqrt(2 (S - 1)) (about 21 for the 224 essential graphs on four nodes), and the test keeps its
// 0.1% level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <unordered_map>
#include <vector>

#include "chain/chain.hpp"
#include "chain/random_source.hpp"
#include "diagnostics/diagnostics.hpp"
#include "enumeration/equivalence_classes.hpp"
#include "essential/essential_graph.hpp"
#include "graph/edge_counts.hpp"
#include "support/graph_enumeration.hpp"

namespace mvrcg {
namespace {

constexpr std::uint32_t SEED = 20240807;
constexpr long BURN_IN = 10000;
constexpr long LAG_STEP = 100;
constexpr double EXCESS_LIMIT = 0.5;

// The graph as a number: its pair codes in ascending pair order, as digits in base 5.
std::int32_t keyOf(const GraphMatrix& graph) {
  std::int32_t key = 0;
  for (std::int32_t a = 0; a < graph.nodes(); ++a)
    for (std::int32_t b = a + 1; b < graph.nodes(); ++b) key = key * 5 + (graph[a][b] - EDGE_FROM);
  return key;
}

// Numbers the essential graphs of all MVR chain graphs on `nodes` nodes: the number of each
// graph's key, or -1 for a key that is no essential graph.
std::vector<std::int32_t> essentialGraphNumbers(std::int32_t nodes, std::int32_t& count) {
  std::size_t keys = 1;
  for (std::int32_t pair = 0; pair < nodes * (nodes - 1) / 2; ++pair) keys *= 5;
  std::vector<std::int32_t> numbers(keys, -1);
  count = 0;
  testing::forEachChainGraph(nodes, [&](const GraphMatrix& chainGraph) {
    std::int32_t& number = numbers[static_cast<std::size_t>(keyOf(essentialGraphOf(chainGraph)))];
    if (number < 0) number = count++;
  });
  return numbers;
}

// The chi-square value that S - 1 degrees of freedom exceed with probability `tail`, by the
// Wilson-Hilferty cube-root approximation, which is accurate to far below a percent at
// hundreds of degrees of freedom.
double chiSquareCritical(double degrees, double tail) {
  const double z = normalQuantile(1.0 - tail);
  const double h = 2.0 / (9.0 * degrees);
  return degrees * std::pow(1.0 - h + z * std::sqrt(h), 3.0);
}

// The chain visits every graph of a set of `graphs` graphs, numbered by `numberOf` (below 0: a
// graph outside the set, a failure), in its pilot stretch of consecutive states or among its
// draws, and its draws, taken `thinning` apart as the pilot stretch finds it, pass the
// chi-square test against uniform at 0.1 %, with `drawsPerGraph` expected visits of each graph
// (at least the 5 that the approximation asks for).
template <typename NumberOf>
void expectUniformVisits(Chain& chain, std::int32_t graphs, NumberOf numberOf, long pilotLength,
                         long drawsPerGraph) {
  PhiloxSource random(SEED, 0);
  const auto stepTo = [&](long transitions) {
    for (long t = 0; t < transitions; ++t) chain.step(random);
    return numberOf(chain.graph());
  };

  stepTo(BURN_IN);
  std::vector<std::int32_t> pilot(static_cast<std::size_t>(pilotLength));
  for (long i = 0; i < pilotLength; ++i) {
    pilot[static_cast<std::size_t>(i)] = stepTo(1);
    ASSERT_GE(pilot[static_cast<std::size_t>(i)], 0) << "left the essential graphs at " << i;
  }
  const auto excess = [&](long lag) {
    long same = 0;
    for (long i = 0; i + lag < pilotLength; ++i)
      same += pilot[static_cast<std::size_t>(i)] == pilot[static_cast<std::size_t>(i + lag)];
    return graphs * static_cast<double>(same) / static_cast<double>(pilotLength - lag) - 1.0;
  };
  long thinning = LAG_STEP;
  while (excess(thinning) > EXCESS_LIMIT) {
    thinning += LAG_STEP;
    ASSERT_LT(thinning, pilotLength / 100) << "the chain mixes too slowly to test in this time";
  }

  const long draws = drawsPerGraph * graphs;
  std::vector<long> visits(static_cast<std::size_t>(graphs), 0);
  std::vector<bool> seen(static_cast<std::size_t>(graphs), false);
  for (const std::int32_t number : pilot) seen[static_cast<std::size_t>(number)] = true;
  for (long d = 0; d < draws; ++d) {
    const std::int32_t number = stepTo(thinning);
    ASSERT_GE(number, 0) << "left the essential graphs";
    ++visits[static_cast<std::size_t>(number)];
    seen[static_cast<std::size_t>(number)] = true;
  }
  const double expected = static_cast<double>(draws) / graphs;
  double chiSquare = 0.0;
  for (long v : visits)
    chiSquare +=
        (static_cast<double>(v) - expected) * (static_cast<double>(v) - expected) / expected;
  const auto unvisited = std::count(seen.begin(), seen.end(), false);
  const double critical = chiSquareCritical(graphs - 1.0, 0.001);
  std::cout << graphs << " essential graphs, thinning " << thinning << " (e = " << excess(thinning)
            << "), " << draws << " draws, chi-square " << chiSquare << " against " << critical
            << " at 0.1%\n";
  EXPECT_EQ(unvisited, 0);
  EXPECT_LT(chiSquare, critical);
}

// The chain of `kernel` on `nodes` nodes, over all their essential graphs.
void checkUniformity(std::int32_t nodes, Kernel kernel, long pilotLength, long drawsPerGraph) {
  std::int32_t graphs = 0;
  const std::vector<std::int32_t> numbers = essentialGraphNumbers(nodes, graphs);
  ASSERT_GT(graphs, 0);
  Chain chain(nodes, kernel);
  expectUniformVisits(
      chain, graphs,
      [&](const GraphMatrix& graph) { return numbers[static_cast<std::size_t>(keyOf(graph))]; },
      pilotLength, drawsPerGraph);
}

TEST(ChainUniformity, VisitsEveryEssentialGraphOnFourNodesEquallyOften) {
  checkUniformity(4, Kernel::Local, 2000000, 25);
}

// The mixed kernel's two more operators keep the same law: on four nodes, and on five, whose
// 14869 essential graphs take a run of millions of draws.
TEST(ChainUniformity, MixedKernelVisitsEveryEssentialGraphEquallyOften) {
  checkUniformity(4, Kernel::Mixed, 2000000, 25);
  checkUniformity(5, Kernel::Mixed, 2000000, 8);
}

// The component kernel's completed moves, of several pairs each, keep the same law.
TEST(ChainUniformity, ComponentKernelVisitsEveryEssentialGraphEquallyOften) {
  checkUniformity(4, Kernel::Component, 2000000, 25);
  checkUniformity(5, Kernel::Component, 2000000, 8);
}

// A restricted chain on five nodes, against the uniform distribution over the essential graphs
// that the enumeration lists within the bounds, found by their own edge counts, with the
// default kernel and with the component kernel, whose completed moves are bounded by the counts
// of every pair they change.
TEST(ChainUniformity, VisitsEveryGraphWithinBoundsOnFiveNodesEquallyOften) {
  constexpr std::int32_t n = 5;
  const std::vector<enumeration::EquivalenceClass> classes = enumeration::equivalenceClasses(n, 2);
  std::vector<EdgeBounds> boundsList(2);
  boundsList[0].maxEdges = 3;
  boundsList[1].maxDegree = 2;
  boundsList[1].maxBidirected = 1;
  for (const EdgeBounds& bounds : boundsList) {
    std::unordered_map<enumeration::GraphIndex, std::int32_t> numbers;
    for (const enumeration::EquivalenceClass& c : classes) {
      const GraphMatrix graph = enumeration::graphAt(n, c.essentialGraph);
      const EdgeCounts counts = edgeCounts(GraphView(graph));
      std::int32_t degree = 0;
      for (std::int32_t a = 0; a < n; ++a) {
        std::int32_t neighbours = 0;
        for (std::int32_t b = 0; b < n; ++b) neighbours += graph[a][b] != EDGE_NONE ? 1 : 0;
        degree = std::max(degree, neighbours);
      }
      if (bounds.maxEdges && counts.adjacencies > *bounds.maxEdges) continue;
      if (bounds.maxDegree && degree > *bounds.maxDegree) continue;
      if (bounds.maxBidirected && counts.bidirected > *bounds.maxBidirected) continue;
      numbers.emplace(c.essentialGraph, static_cast<std::int32_t>(numbers.size()));
    }
    for (const Kernel kernel : {Kernel::Local, Kernel::Component}) {
      SCOPED_TRACE(kernelName(kernel));
      Chain chain(GraphMatrix(n), bounds, kernel);
      expectUniformVisits(
          chain, static_cast<std::int32_t>(numbers.size()),
          [&](const GraphMatrix& graph) {
            const auto found = numbers.find(enumeration::indexOf(graph));
            return found == numbers.end() ? -1 : found->second;
          },
          2000000, 25);
    }
  }
}

}  // namespace
}  // namespace mvrcg
