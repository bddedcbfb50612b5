#include "enumeration/move_connectivity.hpp"

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <thread>

#include "chain/kernel/completion.hpp"
#include "chain/kernel/proposal.hpp"

namespace mvrcg::enumeration {

namespace {

// Place values of the index digits: pair p counts 5^p.
std::vector<GraphIndex> placesOf(std::int32_t n) {
  std::vector<GraphIndex> places(static_cast<std::size_t>(pairCount(n)), 1);
  for (std::size_t p = 1; p < places.size(); ++p) places[p] = places[p - 1] * EDGE_CODES.size();
  return places;
}

GraphIndex digitOf(std::int32_t code) {
  return static_cast<GraphIndex>(std::find(EDGE_CODES.begin(), EDGE_CODES.end(), code) -
                                 EDGE_CODES.begin());
}

// The graph of an index as forEachMove reads it: the code [a][b] of each pair of nodes.
class IndexedGraph {
 public:
  IndexedGraph(std::int32_t n, GraphIndex index) : n_(n), codes_(pairCodesOf(n, index)) {
    std::size_t p = 0;
    for (const auto [a, b] : pairsOf(n)) {
      pairAt_[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = p;
      pairAt_[static_cast<std::size_t>(b)][static_cast<std::size_t>(a)] = p++;
    }
  }

  std::int32_t nodes() const { return n_; }
  // The position of the pair a - b among the index digits.
  std::size_t pairAt(std::int32_t a, std::int32_t b) const {
    return pairAt_[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
  }
  // The code [a][b], from the pair's code [min][max]; and the pair's code of a cell [a][b].
  std::int32_t code(std::int32_t a, std::int32_t b) const {
    return seenFrom(a, b, codes_[pairAt(a, b)]);
  }
  static std::int32_t seenFrom(std::int32_t a, std::int32_t b, std::int32_t code) {
    return a < b ? code : partnerCode(code);
  }

 private:
  std::int32_t n_;
  std::vector<std::int32_t> codes_;
  // Fixed rows, as this is made for every class of the enumeration.
  std::array<std::array<std::size_t, MAX_INDEXED_NODES>, MAX_INDEXED_NODES> pairAt_{};
};

std::int32_t edgeCode(const IndexedGraph& graph, std::int32_t a, std::int32_t b) {
  return graph.code(a, b);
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

std::vector<GraphIndex> moveTargets(std::int32_t n, GraphIndex index, Kernel kernel) {
  const std::vector<GraphIndex> places = placesOf(n);
  const IndexedGraph graph(n, index);
  std::vector<GraphIndex> targets;
  std::optional<GraphMatrix> matrix;  // for completed operators only
  forEachMove(graph, kernel, [&](const Proposal& proposal) {
    if (proposal.op->completes) {
      if (!matrix) matrix = graphAt(n, index);
      const std::optional<GraphMatrix> candidate = completedCandidate(*matrix, proposal);
      if (candidate) targets.push_back(indexOf(*candidate));
      return;
    }
    GraphIndex target = index;
    for (const EdgeWrite& write : proposal.writes) {
      const GraphIndex place = places[graph.pairAt(proposal.x, write.b)];
      target -= digitOf(IndexedGraph::seenFrom(proposal.x, write.b, write.before)) * place;
      target += digitOf(IndexedGraph::seenFrom(proposal.x, write.b, write.after)) * place;
    }
    targets.push_back(target);
  });
  return targets;
}

std::vector<bool> connectedLevels(std::int32_t n, Kernel kernel,
                                  const std::vector<EquivalenceClass>& classes,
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
  std::int32_t level = order.empty() ? 0 : levels[order.front()];
  for (std::size_t start = 0; start < order.size(); start += BLOCK) {
    const std::size_t end = std::min(order.size(), start + BLOCK);
    const auto work = [&](unsigned t) {
      for (std::size_t i = start + t; i < end; i += std::max(threads, 1u)) {
        const std::uint32_t u = order[i];
        auto& out = lower[i - start];
        out.clear();
        for (const GraphIndex target : moveTargets(n, classes[u].essentialGraph, kernel)) {
          const std::uint32_t v = positions.find(target);
          if (v != ClassPositions::NONE && levels[v] >= 0 && levels[v] <= levels[u])
            out.push_back(v);
        }
      }
    };
    {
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
      for (const std::uint32_t v : lower[i - start]) merges += sets.merge(u, v) ? 1 : 0;
    }
  }
  for (; level <= highest; ++level)
    if (level >= 0) connected[static_cast<std::size_t>(level)] = members - merges == 1;
  return connected;
}

}  // namespace mvrcg::enumeration
