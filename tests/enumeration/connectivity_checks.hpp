// The chain is uniform on a bounded set only where its moves connect the set. These tests find,
// over every essential graph that the enumeration lists, which sets {statistic <= bound} the
// moves connect, and require the sampler to refuse exactly the others.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <thread>

#include "chain/target_set.hpp"
#include "enumeration/equivalence_classes.hpp"
#include "enumeration/move_connectivity.hpp"

namespace mvrcg::enumeration::testing {

// The statistics that the bounds limit, in the order of EDGE_BOUND_NAMES.
constexpr std::size_t BOUNDED = std::size(EDGE_BOUND_NAMES);
using BoundedValues = std::array<std::int32_t, BOUNDED>;

inline BoundedValues boundedValues(std::int32_t n, GraphIndex index) {
  const std::vector<std::int32_t> codes = pairCodesOf(n, index);
  const std::vector<NodePair> pairs = pairsOf(n);
  std::vector<std::int32_t> degrees(static_cast<std::size_t>(n), 0);
  BoundedValues values{};
  for (std::size_t p = 0; p < codes.size(); ++p) {
    if (codes[p] == EDGE_NONE) continue;
    ++values[0];
    ++degrees[static_cast<std::size_t>(pairs[p].a)];
    ++degrees[static_cast<std::size_t>(pairs[p].b)];
    if (codes[p] == EDGE_TO || codes[p] == EDGE_FROM) ++values[2];
    if (codes[p] == EDGE_UNDIRECTED) ++values[3];
    if (codes[p] == EDGE_BIDIRECTED) ++values[4];
  }
  values[1] = degrees.empty() ? 0 : *std::max_element(degrees.begin(), degrees.end());
  return values;
}

inline unsigned threads() { return std::max(2u, std::thread::hardware_concurrency() / 2); }

struct Enumerated {
  std::int32_t n;
  std::vector<EquivalenceClass> classes;
  std::vector<BoundedValues> values;
};

inline Enumerated enumerated(std::int32_t n) {
  Enumerated e{n, equivalenceClasses(n, threads()), {}};
  for (const EquivalenceClass& c : e.classes)
    e.values.push_back(boundedValues(n, c.essentialGraph));
  return e;
}

// Every bound of statistic `s` among the graphs within `outer`, against boundsProblem.
inline void expectRefusedExactlyWhereUnconnected(const Enumerated& e, std::size_t s,
                                                 const EdgeBounds& outer) {
  std::vector<std::int32_t> levels;
  for (std::size_t k = 0; k < e.classes.size(); ++k) {
    const BoundedValues& v = e.values[k];
    const GraphTally tally{v[0], v[2], v[3], v[4], v[1]};
    levels.push_back(withinBounds(outer, tally) ? v[s] : -1);
  }
  const std::vector<bool> connected =
      connectedLevels(e.n, Kernel::Local, e.classes, levels, threads());
  for (std::size_t b = 0; b < connected.size(); ++b) {
    EdgeBounds bounds = outer;
    auto& bound = bounds.*EDGE_BOUND_NAMES[s].member;
    // A pair of bounds on one statistic is the lower one.
    bound = std::min(bound.value_or(static_cast<std::int32_t>(b)), static_cast<std::int32_t>(b));
    EXPECT_EQ(!boundsProblem(bounds, e.n).has_value(), connected[b])
        << "n " << e.n << ": " << boundsText(bounds) << " is "
        << (connected[b] ? "connected" : "not connected");
  }
}

// Statistics by their number in EDGE_BOUND_NAMES; all of them by default.
inline void expectEverySingleBound(const Enumerated& e,
                                   const std::vector<std::size_t>& statistics = {0, 1, 2, 3, 4}) {
  for (const std::size_t s : statistics) expectRefusedExactlyWhereUnconnected(e, s, EdgeBounds{});
}

// The largest value of each statistic on n nodes, for the outer bounds of the pairs.
inline void expectEveryPairOfBounds(const Enumerated& e) {
  BoundedValues highest{};
  for (const BoundedValues& v : e.values)
    for (std::size_t s = 0; s < BOUNDED; ++s) highest[s] = std::max(highest[s], v[s]);
  for (std::size_t outer = 0; outer < BOUNDED; ++outer)
    for (std::int32_t b = 0; b <= highest[outer]; ++b)
      for (std::size_t s = 0; s < BOUNDED; ++s) {
        if (s == outer) continue;
        EdgeBounds bounds;
        bounds.*EDGE_BOUND_NAMES[outer].member = b;
        expectRefusedExactlyWhereUnconnected(e, s, bounds);
      }
}

}  // namespace mvrcg::enumeration::testing
