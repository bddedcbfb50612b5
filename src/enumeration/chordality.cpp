#include "enumeration/chordality.hpp"

#include <bit>
#include <vector>

namespace mvrcg::enumeration {

namespace {

// The nodes of `nodes` reached from its lowest node inside it.
std::uint32_t componentOfLowest(const std::vector<std::uint32_t>& neighbours, std::uint32_t nodes) {
  std::uint32_t seen = nodes & (~nodes + 1);
  std::uint32_t frontier = seen;
  while (frontier != 0) {
    std::uint32_t next = 0;
    for (std::uint32_t f = frontier; f != 0; f &= f - 1)
      next |= neighbours[static_cast<std::size_t>(std::countr_zero(f))] & nodes;
    frontier = next & ~seen;
    seen |= next;
  }
  return seen;
}

}  // namespace

bool isChordal(std::int32_t n, std::uint64_t skeleton) {
  const std::vector<NodePair> pairs = pairsOf(n);
  std::vector<std::uint32_t> neighbours(static_cast<std::size_t>(n), 0);
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    if (((skeleton >> p) & 1) == 0) continue;
    neighbours[static_cast<std::size_t>(pairs[p].a)] |= 1u << pairs[p].b;
    neighbours[static_cast<std::size_t>(pairs[p].b)] |= 1u << pairs[p].a;
  }
  for (std::uint32_t nodes = 0; nodes < (1u << n); ++nodes) {
    if (std::popcount(nodes) < 4) continue;
    // A connected node set in which every node has exactly two neighbours induces a cycle.
    bool twoEach = true;
    for (std::uint32_t f = nodes; f != 0 && twoEach; f &= f - 1)
      twoEach =
          std::popcount(neighbours[static_cast<std::size_t>(std::countr_zero(f))] & nodes) == 2;
    if (twoEach && componentOfLowest(neighbours, nodes) == nodes) return false;
  }
  return true;
}

}  // namespace mvrcg::enumeration
