// The chain's means and visits against their exact values under the uniform distribution over
// the essential graphs, at a precision where dependent draws would show.
//
// The proposals are symmetric and every proposal that stays an essential graph is accepted, so
// with independent draws the stationary distribution is uniform. The means of every statistic
// are then known exactly from the enumeration on up to six nodes. Each test runs many chains
// from their own streams, each far longer than the chain's relaxation time (thousands of
// transitions at these sizes), and takes each chain's mean over its samples as one independent
// draw; the standard error of the grand mean is the spread of the chain means over the square
// root of their number, so no assumption on the autocorrelation within a chain enters it.
//
// The transitions in total are set by MVRCG_UNIFORM_TRANSITIONS (the sizes below by default,
// what CI runs) and the generator by MVRCG_UNIFORM_GENERATOR ("philox" by default; "rand" shows
// the bias of the C library's sequence, docs/random-source.md), so that the same measurement
// can be taken at any precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "chain/chain.hpp"
#include "chain/generator.hpp"
#include "enumeration/equivalence_classes.hpp"
#include "summary/exact_values.hpp"
#include "summary/statistics.hpp"

namespace mvrcg {
namespace {

constexpr std::uint32_t SEED = 20261224;
constexpr std::int64_t BURN_IN = 100000;  // far past the relaxation time at five and six nodes
constexpr std::int32_t SPACING = 100;     // transitions between the samples of one chain
constexpr std::uint32_t CHAINS = 48;
constexpr double LIMIT = 4.0;  // standard errors

std::int64_t transitionsFromEnvironment(std::int64_t byDefault) {
  const char* given = std::getenv("MVRCG_UNIFORM_TRANSITIONS");
  return given == nullptr ? byDefault : std::atoll(given);
}

Generator generatorFromEnvironment() {
  const char* given = std::getenv("MVRCG_UNIFORM_GENERATOR");
  const auto generator = generatorNamed(given == nullptr ? "philox" : given);
  if (!generator) throw std::invalid_argument("MVRCG_UNIFORM_GENERATOR must be philox or rand");
  return *generator;
}

// Runs chains 0 .. CHAINS - 1 of SEED on n nodes on every core, each for BURN_IN transitions and
// then `transitions` more, calling visit(chain index, graph) every SPACING of them.
template <typename Visit>
void runChains(std::int32_t n, Generator generator, std::int64_t transitions, Visit&& visit,
               Kernel kernel = Kernel::Local) {
  const unsigned workers = std::max(1u, std::min(CHAINS, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      for (std::uint32_t c = w; c < CHAINS; c += workers) {
        Chain chain(n, kernel);
        withSource(startState(generator, SEED, c), [&](auto& random) {
          for (std::int64_t t = 0; t < BURN_IN; ++t) chain.step(random);
          for (std::int64_t t = 0; t < transitions; t += SPACING) {
            for (std::int32_t s = 0; s < SPACING; ++s) chain.step(random);
            visit(c, chain.graph());
          }
        });
      }
    });
  }
  for (auto& thread : threads) thread.join();
}

// The grand mean of every statistic over CHAINS chains of `total` transitions in all, against
// its exact value, in standard errors of the chain means.
void expectExactMeans(std::int32_t n, std::int64_t total, Kernel kernel = Kernel::Local) {
  const Generator generator = generatorFromEnvironment();
  const std::int64_t perChain = std::max<std::int64_t>(SPACING, total / CHAINS);
  std::vector<std::array<double, STATISTIC_COUNT>> sums(CHAINS);
  std::vector<std::int64_t> samples(CHAINS, 0);
  runChains(
      n, generator, perChain,
      [&](std::uint32_t c, const GraphMatrix& graph) {
        const GraphStatistics statistics = graphStatistics(graph);
        for (std::size_t s = 0; s < STATISTIC_COUNT; ++s) sums[c][s] += statistics[s];
        ++samples[c];
      },
      kernel);
  const std::optional<ExactValues> exact = exactValues(n);
  ASSERT_TRUE(exact.has_value());
  std::cout << n << " nodes, " << generatorName(generator) << ", kernel " << kernelName(kernel)
            << ", " << CHAINS << " chains x " << perChain << " transitions, a sample every "
            << SPACING << ":\n";
  for (std::size_t s = 0; s < STATISTIC_COUNT; ++s) {
    double mean = 0.0;
    std::vector<double> chainMeans;
    for (std::uint32_t c = 0; c < CHAINS; ++c) {
      chainMeans.push_back(sums[c][s] / static_cast<double>(samples[c]));
      mean += chainMeans.back() / CHAINS;
    }
    double squares = 0.0;
    for (const double chainMean : chainMeans) squares += (chainMean - mean) * (chainMean - mean);
    const double standardError = std::sqrt(squares / (CHAINS - 1) / CHAINS);
    const double expected = exactMean(*exact, static_cast<Statistic>(s)).value();
    const double z = (mean - expected) / standardError;
    std::cout << "  " << statisticRow(s).name << ": " << mean << " against " << expected
              << ", standard error " << standardError << ", z = " << z << "\n";
    EXPECT_LT(std::abs(z), LIMIT) << statisticRow(s).name;
  }
}

// What CI runs in about a minute on two cores; six nodes take a sixth as many, as their
// transitions cost more.
constexpr std::int64_t FIVE_NODE_TRANSITIONS = 1200000000;
constexpr std::int64_t COMPONENT_SHARE = 12;

TEST(UniformMeans, FiveNodesAtThePrecisionWhereDependentDrawsShow) {
  expectExactMeans(5, transitionsFromEnvironment(FIVE_NODE_TRANSITIONS));
}

TEST(UniformMeans, SixNodes) {
  expectExactMeans(6, transitionsFromEnvironment(FIVE_NODE_TRANSITIONS) / 6);
}

// The component kernel's completed moves change pairs far from the drawn node and are checked
// for their reverse; a fault there would move the means off the uniform ones. Its transitions
// cost more where a completion is tried, so it takes fewer of them.
TEST(UniformMeans, SixNodesWithTheComponentKernel) {
  expectExactMeans(6, transitionsFromEnvironment(FIVE_NODE_TRANSITIONS) / COMPONENT_SHARE,
                   Kernel::Component);
}

// The visits of every essential graph on five nodes against the uniform distribution: a
// chi-square test at the 0.1% level. The samples of one chain are taken SPACING_VISITS
// transitions apart; the chi-square of N draws k transitions apart exceeds its independent
// value S - 1 by 2 sum_j e(jk), where e(t) is the excess over 1 / S of the chance to stand on
// the same graph t transitions later, which for this reversible chain falls geometrically with
// t (the four-node test measures it). At 2000 transitions the statistic of the default
// generator sits at S - 1 within its standard deviation sqrt(2 (S - 1)), about 172.
TEST(UniformVisits, EveryEssentialGraphOnFiveNodesEquallyOften) {
  constexpr std::int32_t NODES = 5;
  const auto classes = enumeration::equivalenceClasses(NODES, std::thread::hardware_concurrency());
  const auto graphs = static_cast<std::int64_t>(classes.size());
  const std::int64_t draws = 20 * graphs;  // 20 expected visits of each graph
  constexpr std::int32_t SPACING_VISITS = 2000;
  std::vector<std::vector<std::int64_t>> visits(CHAINS,
                                                std::vector<std::int64_t>(classes.size(), 0));
  std::vector<std::int64_t> strays(CHAINS, 0);
  std::int64_t taken = 0;
  std::vector<std::int64_t> step(CHAINS, 0);
  runChains(NODES, generatorFromEnvironment(), draws / CHAINS * SPACING_VISITS,
            [&](std::uint32_t c, const GraphMatrix& graph) {
              if (++step[c] % (SPACING_VISITS / SPACING) != 0) return;
              const enumeration::GraphIndex index = enumeration::indexOf(graph);
              const auto at = std::lower_bound(classes.begin(), classes.end(), index,
                                               [](const auto& entry, enumeration::GraphIndex i) {
                                                 return entry.essentialGraph < i;
                                               });
              if (at == classes.end() || at->essentialGraph != index) {
                ++strays[c];
                return;
              }
              ++visits[c][static_cast<std::size_t>(at - classes.begin())];
            });
  std::vector<std::int64_t> total(classes.size(), 0);
  for (std::uint32_t c = 0; c < CHAINS; ++c) {
    EXPECT_EQ(strays[c], 0) << "chain " << c << " left the essential graphs";
    for (std::size_t g = 0; g < classes.size(); ++g) total[g] += visits[c][g];
  }
  for (const std::int64_t v : total) taken += v;
  const double expected = static_cast<double>(taken) / static_cast<double>(graphs);
  double chiSquare = 0.0;
  for (const std::int64_t v : total)
    chiSquare +=
        (static_cast<double>(v) - expected) * (static_cast<double>(v) - expected) / expected;
  // The 0.1% point of chi-square by the Wilson-Hilferty cube root, z(0.999) = 3.0902.
  const double degrees = static_cast<double>(graphs - 1);
  const double h = 2.0 / (9.0 * degrees);
  const double critical = degrees * std::pow(1.0 - h + 3.0902 * std::sqrt(h), 3.0);
  std::cout << graphs << " essential graphs, " << taken << " visits, chi-square " << chiSquare
            << " against " << critical << " at 0.1% (" << degrees << " degrees of freedom)\n";
  EXPECT_LT(chiSquare, critical);
}

}  // namespace
}  // namespace mvrcg
