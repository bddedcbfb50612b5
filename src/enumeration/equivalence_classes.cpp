#include "enumeration/equivalence_classes.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

namespace mvrcg::enumeration {

namespace {

using Mask = std::uint32_t;  // a set of nodes, one bit per node

constexpr Mask bit(std::int32_t node) { return Mask{1} << node; }

// Seven bits per node hold a node set in 49 bits.
std::uint64_t packed(const std::array<Mask, MAX_ENUMERATED_NODES>& sets) {
  std::uint64_t word = 0;
  for (std::size_t c = 0; c < sets.size(); ++c) word |= std::uint64_t{sets[c]} << (7 * c);
  return word;
}

Mask unpacked(std::uint64_t word, std::int32_t node) { return (word >> (7 * node)) & 0x7f; }

// The MVR chain graphs with one skeleton, grown edge by edge: each edge becomes a -> b, b -> a or
// a <-> b, and a choice that closes a semi-directed cycle is cut off at once. Every partial graph
// without such a cycle can be completed (orient each later edge along an order of its chain
// components), so every leaf is a member and no branch is wasted.
class SkeletonMembers {
 public:
  SkeletonMembers(const std::vector<NodePair>& pairs, std::uint64_t skeleton) {
    for (std::size_t p = 0; p < pairs.size(); ++p) {
      if (((skeleton >> p) & 1) == 0) continue;
      edges_.push_back(pairs[p]);
      adjacent_[pairs[p].a] |= bit(pairs[p].b);
      adjacent_[pairs[p].b] |= bit(pairs[p].a);
    }
  }

  // Per class, keyed by the members' collider arrowheads: the arrowheads common to all
  // members, and their number.
  struct Common {
    std::uint64_t arrowheads = ~std::uint64_t{0};
    std::uint64_t members = 0;
  };
  const std::unordered_map<std::uint64_t, Common>& classes() {
    grow(0);
    return classes_;
  }

 private:
  // Nodes reached from `from` following directed edges from tail to head and bidirected edges.
  Mask reachable(Mask from) const {
    Mask seen = from;
    Mask frontier = from;
    while (frontier != 0) {
      Mask next = 0;
      for (Mask f = frontier; f != 0; f &= f - 1) {
        const int v = std::countr_zero(f);
        next |= children_[v] | spouses_[v];
      }
      frontier = next & ~seen;
      seen |= next;
    }
    return seen;
  }

  // Nodes reached from `node` by such a path that holds at least one directed edge.
  Mask reachableThroughDirected(std::int32_t node) const {
    Mask heads = 0;
    for (Mask f = reachable(bit(node)); f != 0; f &= f - 1) heads |= children_[std::countr_zero(f)];
    return reachable(heads);
  }

  void grow(std::size_t e) {
    if (e == edges_.size()) {
      record();
      return;
    }
    const auto [a, b] = edges_[e];
    // A new cycle must pass through the new edge.
    if ((reachable(bit(b)) & bit(a)) == 0) growWithDirected(e, a, b);
    if ((reachable(bit(a)) & bit(b)) == 0) growWithDirected(e, b, a);
    if ((reachableThroughDirected(a) & bit(b)) == 0 &&
        (reachableThroughDirected(b) & bit(a)) == 0) {
      spouses_[a] |= bit(b);
      spouses_[b] |= bit(a);
      arrowheadsAt_[a] |= bit(b);
      arrowheadsAt_[b] |= bit(a);
      grow(e + 1);
      spouses_[a] &= ~bit(b);
      spouses_[b] &= ~bit(a);
      arrowheadsAt_[a] &= ~bit(b);
      arrowheadsAt_[b] &= ~bit(a);
    }
  }

  void growWithDirected(std::size_t e, std::int32_t tail, std::int32_t head) {
    children_[tail] |= bit(head);
    arrowheadsAt_[head] |= bit(tail);
    grow(e + 1);
    children_[tail] &= ~bit(head);
    arrowheadsAt_[head] &= ~bit(tail);
  }

  // x is a collider arrowhead at c when some other y into c is not adjacent to x; the members
  // of a class are exactly the graphs of the skeleton with the same collider arrowheads.
  void record() {
    std::array<Mask, MAX_ENUMERATED_NODES> colliderArrowheads{};
    for (std::size_t c = 0; c < arrowheadsAt_.size(); ++c) {
      const Mask into = arrowheadsAt_[c];
      for (Mask f = into; f != 0; f &= f - 1) {
        const int x = std::countr_zero(f);
        if ((into & ~adjacent_[x] & ~bit(x)) != 0) colliderArrowheads[c] |= bit(x);
      }
    }
    Common& common = classes_[packed(colliderArrowheads)];
    common.arrowheads &= packed(arrowheadsAt_);
    ++common.members;
  }

  std::vector<NodePair> edges_;
  std::array<Mask, MAX_ENUMERATED_NODES> adjacent_{};
  std::array<Mask, MAX_ENUMERATED_NODES> children_{};
  std::array<Mask, MAX_ENUMERATED_NODES> spouses_{};
  std::array<Mask, MAX_ENUMERATED_NODES> arrowheadsAt_{};  // x with an arrowhead at c on c - x
  std::unordered_map<std::uint64_t, Common> classes_;
};

// The index of the graph with the skeleton and exactly the arrowheads given.
GraphIndex essentialGraphIndex(const std::vector<NodePair>& pairs, std::uint64_t skeleton,
                               std::uint64_t arrowheads) {
  std::vector<std::int32_t> codes;
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    const auto [a, b] = pairs[p];
    const bool atA = (unpacked(arrowheads, a) & bit(b)) != 0;
    const bool atB = (unpacked(arrowheads, b) & bit(a)) != 0;
    codes.push_back(((skeleton >> p) & 1) == 0 ? EDGE_NONE
                    : atA && atB               ? EDGE_BIDIRECTED
                    : atB                      ? EDGE_TO
                    : atA                      ? EDGE_FROM
                                               : EDGE_UNDIRECTED);
  }
  return indexOfCodes(codes);
}

}  // namespace

std::vector<EquivalenceClass> equivalenceClasses(std::int32_t n, unsigned threads) {
  if (n < 0 || n > MAX_ENUMERATED_NODES)
    throw std::invalid_argument("cannot enumerate the MVR chain graphs on " + std::to_string(n) +
                                " nodes");
  const std::vector<NodePair> pairs = pairsOf(n);
  const std::uint64_t skeletons = std::uint64_t{1} << pairs.size();
  std::atomic<std::uint64_t> nextSkeleton{0};
  std::vector<std::vector<EquivalenceClass>> found(std::max(threads, 1u));
  auto work = [&](std::vector<EquivalenceClass>& out) {
    for (std::uint64_t s = nextSkeleton++; s < skeletons; s = nextSkeleton++) {
      SkeletonMembers members(pairs, s);
      for (const auto& [key, common] : members.classes())
        out.push_back({essentialGraphIndex(pairs, s, common.arrowheads), common.members});
    }
  };
  {
    std::vector<std::jthread> workers;
    for (std::size_t t = 1; t < found.size(); ++t) workers.emplace_back(work, std::ref(found[t]));
    work(found[0]);
  }
  std::vector<EquivalenceClass> classes;
  for (auto& part : found) classes.insert(classes.end(), part.begin(), part.end());
  std::sort(classes.begin(), classes.end(),
            [](const auto& x, const auto& y) { return x.essentialGraph < y.essentialGraph; });
  return classes;
}

bool isEssentialGraphAmong(const std::vector<EquivalenceClass>& classes, GraphIndex index) {
  const auto at = std::lower_bound(
      classes.begin(), classes.end(), index,
      [](const EquivalenceClass& c, GraphIndex i) { return c.essentialGraph < i; });
  return at != classes.end() && at->essentialGraph == index;
}

}  // namespace mvrcg::enumeration
