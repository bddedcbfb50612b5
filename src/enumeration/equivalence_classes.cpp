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

using Mask = std::uint32_t;                           // a set of nodes, one bit per node
using NodeSets = std::array<Mask, MAX_MEMBER_NODES>;  // a node set per node

constexpr Mask bit(std::int32_t node) { return Mask{1} << node; }

// Seven bits per node hold a node set of the enumerated node counts in 42 bits.
std::uint64_t packed(const NodeSets& sets) {
  std::uint64_t word = 0;
  for (std::size_t c = 0; c < MAX_ENUMERATED_NODES; ++c) word |= std::uint64_t{sets[c]} << (7 * c);
  return word;
}

Mask unpacked(std::uint64_t word, std::int32_t node) { return (word >> (7 * node)) & 0x7f; }

// x is a collider arrowhead at c when some other y into c is not adjacent to x; the members
// of a class are exactly the graphs of the skeleton with the same collider arrowheads.
NodeSets colliderArrowheads(std::int32_t n, const NodeSets& arrowheadsAt,
                            const NodeSets& adjacent) {
  NodeSets colliders{};
  for (std::int32_t c = 0; c < n; ++c) {
    const Mask into = arrowheadsAt[c];
    for (Mask f = into; f != 0; f &= f - 1) {
      const int x = std::countr_zero(f);
      if ((into & ~adjacent[x] & ~bit(x)) != 0) colliders[c] |= bit(x);
    }
  }
  return colliders;
}

// The MVR chain graphs with one skeleton, grown edge by edge: each edge becomes a -> b, b -> a or
// a <-> b, and a choice that closes a semi-directed cycle is cut off at once. Every partial graph
// without such a cycle can be completed (orient each later edge along an order of its chain
// components), so every leaf is a member and no branch is wasted. Each member is handed to
// `leaf` as it is reached.
template <typename Leaf>
class SkeletonMembers {
 public:
  // A member as the leaf sees it: its skeleton, its directed and bidirected edges and its
  // arrowheads.
  struct Member {
    const NodeSets& adjacent;
    const NodeSets& children;      // heads of the directed edges out of each node
    const NodeSets& spouses;       // ends of the bidirected edges at each node
    const NodeSets& arrowheadsAt;  // x with an arrowhead at c on c - x
  };

  // The edges of the skeleton, on nodes below MAX_MEMBER_NODES.
  SkeletonMembers(std::vector<NodePair> edges, Leaf leaf)
      : leaf_(std::move(leaf)), edges_(std::move(edges)) {
    for (const auto [a, b] : edges_) {
      adjacent_[a] |= bit(b);
      adjacent_[b] |= bit(a);
    }
  }

  void visitAll() { grow(0); }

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
      leaf_(Member{adjacent_, children_, spouses_, arrowheadsAt_});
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

  Leaf leaf_;
  std::vector<NodePair> edges_;
  NodeSets adjacent_{};
  NodeSets children_{};
  NodeSets spouses_{};
  NodeSets arrowheadsAt_{};
};

// Per class, keyed by the members' collider arrowheads: the arrowheads common to all members,
// and their number.
struct Common {
  std::uint64_t arrowheads = ~std::uint64_t{0};
  std::uint64_t members = 0;
};

// The pairs of the skeleton, a bit set over `pairs`.
std::vector<NodePair> skeletonEdges(const std::vector<NodePair>& pairs, std::uint64_t skeleton) {
  std::vector<NodePair> edges;
  for (std::size_t p = 0; p < pairs.size(); ++p)
    if (((skeleton >> p) & 1) != 0) edges.push_back(pairs[p]);
  return edges;
}

// The classes of one skeleton on at most MAX_ENUMERATED_NODES nodes.
std::unordered_map<std::uint64_t, Common> skeletonClasses(std::int32_t n,
                                                          const std::vector<NodePair>& pairs,
                                                          std::uint64_t skeleton) {
  std::unordered_map<std::uint64_t, Common> classes;
  auto record = [&](const auto& member) {
    Common& common = classes[packed(colliderArrowheads(n, member.arrowheadsAt, member.adjacent))];
    common.arrowheads &= packed(member.arrowheadsAt);
    ++common.members;
  };
  SkeletonMembers(skeletonEdges(pairs, skeleton), record).visitAll();
  return classes;
}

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
      for (const auto& [key, common] : skeletonClasses(n, pairs, s))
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

namespace {

// The essential graph's edges and its arrowheads, checked against the bounds of the listing.
struct ClassShape {
  std::vector<NodePair> edges;
  NodeSets adjacent{};
  NodeSets arrowheadsAt{};
};

ClassShape classShape(const GraphMatrix& essentialGraph) {
  if (const auto problem = memberListingProblem(essentialGraph))
    throw std::invalid_argument(problem->what);
  ClassShape shape;
  const std::int32_t n = essentialGraph.nodes();
  for (std::int32_t a = 0; a < n; ++a)
    for (std::int32_t b = 0; b < n; ++b) {
      const std::int32_t cell = essentialGraph[a][b];
      if (a < b && cell != EDGE_NONE) shape.edges.push_back({a, b});
      if (cell != EDGE_NONE) shape.adjacent[a] |= bit(b);
      if (hasArrowheadAtColumnNode(cell)) shape.arrowheadsAt[b] |= bit(a);
    }
  return shape;
}

// Calls member(m) for each MVR chain graph m on the skeleton of `shape` with its unshielded
// colliders, and returns whether the arrowheads common to them all are exactly those of
// `shape`, which is what makes it their essential graph.
template <typename Member>
bool forEachMemberOfShape(const ClassShape& shape, std::int32_t n, Member&& member) {
  NodeSets common;
  common.fill(~Mask{0});
  bool any = false;
  const NodeSets colliders = colliderArrowheads(n, shape.arrowheadsAt, shape.adjacent);
  auto visit = [&](const auto& m) {
    if (colliderArrowheads(n, m.arrowheadsAt, m.adjacent) != colliders) return;
    any = true;
    for (std::int32_t c = 0; c < n; ++c) common[c] &= m.arrowheadsAt[c];
    member(m);
  };
  SkeletonMembers(shape.edges, visit).visitAll();
  if (!any) return false;
  for (std::int32_t c = 0; c < n; ++c)
    if (common[c] != shape.arrowheadsAt[c]) return false;
  return true;
}

}  // namespace

std::optional<Problem> memberListingProblem(const GraphMatrix& graph) {
  std::int64_t edges = 0;
  for (std::int32_t a = 0; a < graph.nodes(); ++a)
    for (std::int32_t b = a + 1; b < graph.nodes(); ++b) edges += graph[a][b] != EDGE_NONE;
  if (graph.nodes() > MAX_MEMBER_NODES)
    return problemOf(ProblemKind::Argument,
                     "the members of a class are listed for graphs of at most " +
                         std::to_string(MAX_MEMBER_NODES) + " nodes, not " +
                         std::to_string(graph.nodes()));
  if (edges > MAX_MEMBER_EDGES)
    return problemOf(ProblemKind::Argument,
                     "the members of a class are listed for graphs of at most " +
                         std::to_string(MAX_MEMBER_EDGES) + " edges (3^" +
                         std::to_string(MAX_MEMBER_EDGES) + " orientations to try), not " +
                         std::to_string(edges));
  return std::nullopt;
}

std::optional<std::uint64_t> classMemberCount(const GraphMatrix& essentialGraph) {
  std::uint64_t count = 0;
  if (!forEachMemberOfShape(classShape(essentialGraph), essentialGraph.nodes(),
                            [&](const auto&) { ++count; }))
    return std::nullopt;
  return count;
}

std::optional<std::uint64_t> forEachClassMember(
    const GraphMatrix& essentialGraph, const std::function<void(const GraphMatrix&)>& visit) {
  const std::optional<std::uint64_t> count = classMemberCount(essentialGraph);
  if (!count) return std::nullopt;
  const std::int32_t n = essentialGraph.nodes();
  const ClassShape shape = classShape(essentialGraph);
  forEachMemberOfShape(shape, n, [&](const auto& m) {
    GraphMatrix graph(n);
    for (const auto [a, b] : shape.edges)
      setEdge(graph, a, b,
              (m.spouses[a] & bit(b)) != 0    ? EDGE_BIDIRECTED
              : (m.children[a] & bit(b)) != 0 ? EDGE_TO
                                              : EDGE_FROM);
    visit(graph);
  });
  return count;
}

bool isEssentialGraphAmong(const std::vector<EquivalenceClass>& classes, GraphIndex index) {
  const auto at = std::lower_bound(
      classes.begin(), classes.end(), index,
      [](const EquivalenceClass& c, GraphIndex i) { return c.essentialGraph < i; });
  return at != classes.end() && at->essentialGraph == index;
}

}  // namespace mvrcg::enumeration
