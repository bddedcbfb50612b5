/*
 * Finds for each level whether the classes up to it form one component under moves that stay among
 * them. moveTargets edits a graph's index into candidate indices, ClassPositions keeps those that
 * are essential graphs, and DisjointSets joins the classes they link. connectedLevels feeds the
 * classes in by rising level, so one pass answers for all levels: the components are the classes
 * added less the merges that joined two sets.
 */
#include "enumeration/move_connectivity.hpp"

#include <algorithm>
#include <array>
#include <numeric>
#include <thread>

namespace mvrcg::enumeration {

namespace {

// Place values of the index digits: pair p counts 5^p.
std::vector<GraphIndex> placesOf(std::int32_t n) {
  std::vector<GraphIndex> places(static_cast<std::size_t>(pairCount(n)), 1);
  for (std::size_t p = 1; p < places.size(); ++p) places[p] = places[p - 1] * EDGE_CODES.size();
  return places;
}

// The two arrowhead moves: adding the arrowhead at x on a set of its edges, or removing it.
constexpr std::int32_t OP_ADD = 0;
constexpr std::int32_t OP_REMOVE = 1;

GraphIndex digitOf(std::int32_t code) {
  return static_cast<GraphIndex>(std::find(EDGE_CODES.begin(), EDGE_CODES.end(), code) -
                                 EDGE_CODES.begin());
}

// Each class's position in the ordered list, found by open addressing on the index.
class ClassPositions {
 public:
  explicit ClassPositions(const std::vector<EquivalenceClass>& classes) {
    // A power of two lets a mask replace the remainder. At least 2k + 1 slots for k classes leave
    // over half of them empty, so the probe for an absent index ends: 3 classes take 8 slots.
    std::size_t size = 1;
    while (size < 2 * classes.size() + 1) size *= 2;
    keys_.assign(size, EMPTY);
    positions_.assign(size, 0);
    for (std::size_t k = 0; k < classes.size(); ++k) {
      std::size_t slot = slotOf(classes[k].essentialGraph);
      while (keys_[slot] != EMPTY) slot = (slot + 1) & (size - 1);
      keys_[slot] = classes[k].essentialGraph;
      positions_[slot] = static_cast<std::uint32_t>(k);
    }
  }

  // The position of the class of `index`, or NONE when it is not an essential graph.
  static constexpr std::uint32_t NONE = ~std::uint32_t{0};
  std::uint32_t find(GraphIndex index) const {
    for (std::size_t slot = slotOf(index);; slot = (slot + 1) & (keys_.size() - 1)) {
      if (keys_[slot] == index) return positions_[slot];
      if (keys_[slot] == EMPTY) return NONE;
    }
  }

 private:
  // Cannot clash with a real index, as those stay below 5^21.
  static constexpr GraphIndex EMPTY = ~GraphIndex{0};
  std::size_t slotOf(GraphIndex index) const {
    // The low bits of a product depend only on the low bits of the index, so they are shifted out
    // before the mask picks the slot.
    return static_cast<std::size_t>((index * 0x9e3779b97f4a7c15u) >> 20) & (keys_.size() - 1);
  }
  std::vector<GraphIndex> keys_;
  std::vector<std::uint32_t> positions_;
};

struct DisjointSets {
  explicit DisjointSets(std::size_t size) : parent(size) {
    std::iota(parent.begin(), parent.end(), std::uint32_t{0});
  }
  // Halves the path on the way up: with 3 -> 2 -> 1 -> 0, root(3) hangs 3 on 1 and returns 0,
  // which shortens later walks without changing any set.
  std::uint32_t root(std::uint32_t v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  }
  // True only when two separate sets became one, which is what the caller counts. The smaller root
  // stays on top, so a root is the least member of its set.
  bool merge(std::uint32_t a, std::uint32_t b) {
    a = root(a);
    b = root(b);
    if (a == b) return false;
    parent[std::max(a, b)] = std::min(a, b);
    return true;
  }
  std::vector<std::uint32_t> parent;
};

}  // namespace

std::vector<std::int32_t> pairCodesOf(std::int32_t n, GraphIndex index) {
  std::vector<std::int32_t> codes(static_cast<std::size_t>(pairCount(n)));
  for (auto& code : codes) {
    code = EDGE_CODES[index % EDGE_CODES.size()];
    index /= EDGE_CODES.size();
  }
  return codes;
}

// Candidates one move away, not yet checked to be essential graphs: first each pair emptied or
// filled, then arrowheads at one node changed on a set of its edges. Each move has its reverse
// among the moves of its target, which connectedLevels relies on. Needs n of at most
// MAX_INDEXED_NODES.
std::vector<GraphIndex> moveTargets(std::int32_t n, GraphIndex index) {
  const std::vector<GraphIndex> places = placesOf(n);
  const std::vector<std::int32_t> codes = pairCodesOf(n, index);
  // Fixed rows, as this runs for every class of the enumeration.
  constexpr std::size_t MAX = MAX_INDEXED_NODES;
  std::array<std::array<std::size_t, MAX>, MAX> pairAt{};
  std::size_t p = 0;
  for (const auto [a, b] : pairsOf(n)) {
    pairAt[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = p;
    pairAt[static_cast<std::size_t>(b)][static_cast<std::size_t>(a)] = p++;
  }
  // The code [x][z] from the pair's code [min][max], and back.
  const auto seenFrom = [](std::int32_t x, std::int32_t z, std::int32_t code) {
    return x < z || code == EDGE_UNDIRECTED || code == EDGE_BIDIRECTED ? code : -code;
  };
  // Replaces digit q without decoding the rest; before must be the digit that from holds there.
  // Emptying pair 0 of index 101, where it holds EDGE_TO, gives 101 - 1 + 0 = 100.
  const auto with = [&](GraphIndex from, std::size_t q, std::int32_t before, std::int32_t after) {
    return from - digitOf(before) * places[q] + digitOf(after) * places[q];
  };
  std::vector<GraphIndex> targets;
  targets.reserve(4 * codes.size() + 64);
  for (std::size_t q = 0; q < codes.size(); ++q) {
    if (codes[q] != EDGE_NONE) {
      targets.push_back(with(index, q, codes[q], EDGE_NONE));
      continue;
    }
    for (const std::int32_t code : {EDGE_TO, EDGE_FROM, EDGE_UNDIRECTED, EDGE_BIDIRECTED})
      targets.push_back(with(index, q, EDGE_NONE, code));
  }
  for (std::int32_t x = 0; x < n; ++x) {
    const auto row = static_cast<std::size_t>(x);
    const auto cell = [&](std::int32_t z) {
      return seenFrom(x, z, codes[pairAt[row][static_cast<std::size_t>(z)]]);
    };
    std::int32_t degree = 0;
    for (std::int32_t z = 0; z < n; ++z) degree += z != x && cell(z) != EDGE_NONE ? 1 : 0;
    // A node with a single edge offers no arrowhead move of its own, so an isolated edge changes
    // its type only by being removed and inserted again.
    if (degree < 2) continue;
    for (const std::int32_t op : {OP_ADD, OP_REMOVE}) {
      std::array<std::int32_t, MAX> open{};  // the edges the operator changes
      std::size_t openCount = 0;
      for (std::int32_t z = 0; z < n; ++z) {
        if (z == x || cell(z) == EDGE_NONE) continue;
        // Adding opens the edges without an arrowhead at x, removing opens those that have one.
        if ((op == OP_ADD) == (cell(z) == EDGE_TO || cell(z) == EDGE_UNDIRECTED))
          open[openCount++] = z;
      }
      // Starts at 1 to leave out the empty set, which would return the graph itself; three open
      // edges give 7 targets.
      for (std::uint32_t subset = 1; subset < (1u << openCount); ++subset) {
        GraphIndex target = index;
        for (std::size_t k = 0; k < openCount; ++k) {
          if (((subset >> k) & 1) == 0) continue;
          const std::int32_t z = open[k];
          const std::size_t q = pairAt[row][static_cast<std::size_t>(z)];
          const std::int32_t after = op == OP_ADD
                                         ? (cell(z) == EDGE_TO ? EDGE_BIDIRECTED : EDGE_FROM)
                                         : (cell(z) == EDGE_FROM ? EDGE_UNDIRECTED : EDGE_TO);
          // Each z has its own pair, so target still holds codes[q] at that place whatever was
          // changed before.
          target = with(target, q, codes[q], seenFrom(x, z, after));
        }
        targets.push_back(target);
      }
    }
  }
  return targets;
}

// levels[k] belongs to classes[k], and a negative level leaves that class out. Entry L of the
// result covers all classes at levels 0 to L together.
std::vector<bool> connectedLevels(std::int32_t n, const std::vector<EquivalenceClass>& classes,
                                  const std::vector<std::int32_t>& levels, unsigned threads) {
  const ClassPositions positions(classes);
  std::vector<std::uint32_t> order;
  for (std::uint32_t k = 0; k < classes.size(); ++k)
    if (levels[k] >= 0) order.push_back(k);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return levels[a] < levels[b]; });
  const std::int32_t highest = order.empty() ? -1 : levels[order.back()];
  std::vector<bool> connected(static_cast<std::size_t>(highest + 1), false);

  // The moves of a block of classes are found on all threads, then merged in order.
  constexpr std::size_t BLOCK = 1 << 14;
  std::vector<std::vector<std::uint32_t>> lower(BLOCK);  // each class's moves to levels <= its own
  DisjointSets sets(classes.size());
  std::size_t members = 0;
  std::size_t merges = 0;
  // Starting at the lowest level in use leaves the entries below it false, since no class is there
  // to connect.
  std::int32_t level = order.empty() ? 0 : levels[order.front()];
  for (std::size_t start = 0; start < order.size(); start += BLOCK) {
    const std::size_t end = std::min(order.size(), start + BLOCK);
    const auto work = [&](unsigned t) {
      // Threads take every threads-th class, so each slot of lower has one writer and needs no
      // lock.
      for (std::size_t i = start + t; i < end; i += std::max(threads, 1u)) {
        const std::uint32_t u = order[i];
        auto& out = lower[i - start];
        out.clear();
        for (const GraphIndex target : moveTargets(n, classes[u].essentialGraph)) {
          const std::uint32_t v = positions.find(target);
          // Upward moves can be dropped because the higher class finds the same link by the
          // reverse move.
          if (v != ClassPositions::NONE && levels[v] >= 0 && levels[v] <= levels[u])
            out.push_back(v);
        }
      }
    };
    {
      // The jthreads join at the end of this scope, so lower is complete before the merging reads
      // it.
      std::vector<std::jthread> workers;
      for (unsigned t = 1; t < std::max(threads, 1u); ++t) workers.emplace_back(work, t);
      work(0);
    }
    for (std::size_t i = start; i < end; ++i) {
      const std::uint32_t u = order[i];
      // The levels below u's are complete: every class and move of theirs has been merged.
      for (; level < levels[u]; ++level)
        if (level >= 0) connected[static_cast<std::size_t>(level)] = members - merges == 1;
      ++members;
      // v may share u's level and not be counted in members yet, so members - merges is the number
      // of components only once a level is finished.
      for (const std::uint32_t v : lower[i - start]) merges += sets.merge(u, v) ? 1 : 0;
    }
  }
  // No higher class follows to close the last level, so it is settled here.
  for (; level <= highest; ++level)
    if (level >= 0) connected[static_cast<std::size_t>(level)] = members - merges == 1;
  return connected;
}

}  // namespace mvrcg::enumeration
