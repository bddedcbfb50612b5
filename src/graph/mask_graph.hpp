#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "common/memory_budget.hpp"
#include "graph/graph_matrix.hpp"
#include "graph/graph_view.hpp"

namespace mvrcg {

// A node's number. Every graph routine takes node counts up to the largest std::int32_t, so the
// lists and traces of the mask forms hold nodes in this type too.
using NodeIndex = std::int32_t;

// The small helpers below are forced inline: the compiler otherwise keeps some of them as calls
// in the wider instantiations, where each costs more than its work.

// A set of nodes as W words of 64 bits, bit v % 64 of word v / 64 standing for node v. The
// mask forms come in a few widths, each a template argument, so that every set operation is a
// loop of known length over words; the width of a graph's rows is the smallest of
// MASK_WIDTHS that holds its nodes. Bits at the node count and above stay clear in every set
// that stands for nodes of the graph.
template <std::size_t W>
struct NodeSet {
  using Word = std::uint64_t;
  static constexpr NodeIndex CAPACITY = static_cast<NodeIndex>(64 * W);

  std::array<Word, W> words{};

  friend constexpr NodeSet operator&(NodeSet a, const NodeSet& b) { return a &= b; }
  friend constexpr NodeSet operator|(NodeSet a, const NodeSet& b) { return a |= b; }
  friend constexpr NodeSet operator^(NodeSet a, const NodeSet& b) { return a ^= b; }
  constexpr NodeSet operator~() const {
    NodeSet result;
    for (std::size_t w = 0; w < W; ++w) result.words[w] = ~words[w];
    return result;
  }
  constexpr NodeSet& operator&=(const NodeSet& other) {
    for (std::size_t w = 0; w < W; ++w) words[w] &= other.words[w];
    return *this;
  }
  constexpr NodeSet& operator|=(const NodeSet& other) {
    for (std::size_t w = 0; w < W; ++w) words[w] |= other.words[w];
    return *this;
  }
  constexpr NodeSet& operator^=(const NodeSet& other) {
    for (std::size_t w = 0; w < W; ++w) words[w] ^= other.words[w];
    return *this;
  }
  constexpr bool operator==(const NodeSet&) const = default;
};

// The widths, in words per row, that the mask forms are built for: every node count up to
// MASK_GRAPH_MAX_NODES has one.
inline constexpr std::array<std::size_t, 12> MASK_WIDTHS = {1,  2,   4,   8,   16,   32,
                                                            64, 128, 256, 512, 1024, 2048};

// Explicit instantiations list the same widths, through this macro.
#define MVRCG_FOR_EACH_MASK_WIDTH(X) \
  X(1) X(2) X(4) X(8) X(16) X(32) X(64) X(128) X(256) X(512) X(1024) X(2048)

// The largest node count whose graphs fit a mask form.
inline constexpr std::int32_t MASK_GRAPH_MAX_NODES =
    static_cast<std::int32_t>(64 * MASK_WIDTHS.back());

// The words per row that a graph of n nodes takes: the smallest width of MASK_WIDTHS that holds
// n nodes (n <= MASK_GRAPH_MAX_NODES).
constexpr std::size_t maskWidthFor(std::int32_t n) {
  for (const std::size_t width : MASK_WIDTHS)
    if (static_cast<std::int64_t>(n) <= static_cast<std::int64_t>(64 * width)) return width;
  return 0;
}

// Whether `set` holds node v.
template <std::size_t W>
[[gnu::always_inline]] constexpr bool contains(const NodeSet<W>& set, NodeIndex v) {
  return ((set.words[static_cast<std::size_t>(v) / 64] >> (v % 64)) & 1) != 0;
}

// Adds node v to `set`, or takes it out.
template <std::size_t W>
[[gnu::always_inline]] constexpr void insertNode(NodeSet<W>& set, NodeIndex v) {
  set.words[static_cast<std::size_t>(v) / 64] |= std::uint64_t{1} << (v % 64);
}
template <std::size_t W>
[[gnu::always_inline]] constexpr void eraseNode(NodeSet<W>& set, NodeIndex v) {
  set.words[static_cast<std::size_t>(v) / 64] &= ~(std::uint64_t{1} << (v % 64));
}

// The set of node v alone.
template <std::size_t W>
constexpr NodeSet<W> nodeBit(NodeIndex v) {
  NodeSet<W> set;
  insertNode(set, v);
  return set;
}

// Nodes 0 to n - 1 (n <= capacity).
template <std::size_t W>
constexpr NodeSet<W> firstNodes(NodeIndex n) {
  NodeSet<W> set;
  for (std::size_t w = 0; w < W; ++w) {
    const std::int64_t below = static_cast<std::int64_t>(n) - static_cast<std::int64_t>(64 * w);
    set.words[w] = below >= 64  ? ~std::uint64_t{0}
                   : below <= 0 ? 0
                                : (std::uint64_t{1} << below) - 1;
  }
  return set;
}

// Every node the width can hold: the neutral start of an intersection.
template <std::size_t W>
constexpr NodeSet<W> allNodes() {
  return ~NodeSet<W>{};
}

template <std::size_t W>
[[gnu::always_inline]] constexpr bool isEmpty(const NodeSet<W>& set) {
  for (std::size_t w = 0; w < W; ++w)
    if (set.words[w] != 0) return false;
  return true;
}

// Whether `a` and `b` share a node, without building their intersection.
template <std::size_t W>
[[gnu::always_inline]] constexpr bool intersects(const NodeSet<W>& a, const NodeSet<W>& b) {
  for (std::size_t w = 0; w < W; ++w)
    if ((a.words[w] & b.words[w]) != 0) return true;
  return false;
}

// The set bits of a word, inline: where the target has no popcount instruction (the x86-64
// baseline), std::popcount is a library call.
[[gnu::always_inline]] constexpr std::int32_t bitsIn(std::uint64_t word) {
#ifdef __POPCNT__
  return std::popcount(word);
#else
  word -= (word >> 1) & 0x5555555555555555u;
  word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
  word = (word + (word >> 4)) & 0x0f0f0f0f0f0f0f0fu;
  return static_cast<std::int32_t>((word * 0x0101010101010101u) >> 56);
#endif
}

// The number of nodes in `set`.
template <std::size_t W>
[[gnu::always_inline]] constexpr std::int32_t nodesIn(const NodeSet<W>& set) {
  std::int32_t count = 0;
  for (std::size_t w = 0; w < W; ++w) count += bitsIn(set.words[w]);
  return count;
}

// Whether the set whose word w is wordOf(w) holds at most one node, without building it (in
// the first `words` words, beyond which it must be empty): at the wider widths a set built of
// a few rows is a temporary of hundreds of bytes, which the compiler clears and copies whole.
template <std::size_t W, typename WordOf>
[[gnu::always_inline]] constexpr bool atMostOneNodeOfWords(WordOf wordOf, std::size_t words = W) {
  bool seen = false;
  for (std::size_t w = 0; w < words; ++w) {
    const std::uint64_t word = wordOf(w);
    if (word == 0) continue;
    if (seen || (word & (word - 1)) != 0) return false;
    seen = true;
  }
  return true;
}

// Whether `set` holds at most one node.
template <std::size_t W>
[[gnu::always_inline]] constexpr bool atMostOneNode(const NodeSet<W>& set) {
  return atMostOneNodeOfWords<W>([&](std::size_t w) { return set.words[w]; });
}

// The lowest node of `set` that is at least `from`, or NO_NODE when it has none.
inline constexpr NodeIndex NO_NODE = std::numeric_limits<NodeIndex>::max();
template <std::size_t W>
constexpr NodeIndex nextNode(const NodeSet<W>& set, NodeIndex from) {
  std::size_t w = static_cast<std::size_t>(from) / 64;
  if (w >= W) return NO_NODE;
  std::uint64_t word = set.words[w] & (~std::uint64_t{0} << (from % 64));
  while (word == 0) {
    if (++w == W) return NO_NODE;
    word = set.words[w];
  }
  return static_cast<NodeIndex>(64 * w) + std::countr_zero(word);
}

// The lowest node of a set that is not empty.
template <std::size_t W>
constexpr NodeIndex lowestNode(const NodeSet<W>& set) {
  return nextNode(set, 0);
}

// For each byte value and position p, the p-th of its set bits (from 0), where it has one.
inline constexpr std::array<std::array<std::uint8_t, 8>, 256> BIT_AT_IN_BYTE = [] {
  std::array<std::array<std::uint8_t, 8>, 256> table{};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    std::size_t position = 0;
    for (std::uint8_t bit = 0; bit < 8; ++bit)
      if (((byte >> bit) & 1) != 0) table[byte][position++] = bit;
  }
  return table;
}();

// The bit at `position` (from 0) among the set bits of `word`, which has more than `position`:
// the byte that holds it from the running byte counts, then the bit within the byte from a
// table. Without a branch on the word: the chain draws the position at random, so a loop over
// bytes or bits would mispredict at every other draw.
[[gnu::always_inline]] constexpr std::int32_t bitAt(std::uint64_t word, std::int32_t position) {
  constexpr std::uint64_t ONES = 0x0101010101010101u;
  constexpr std::uint64_t HIGHS = 0x8080808080808080u;
  std::uint64_t counts = word - ((word >> 1) & 0x5555555555555555u);
  counts = (counts & 0x3333333333333333u) + ((counts >> 2) & 0x3333333333333333u);
  counts = (counts + (counts >> 4)) & 0x0f0f0f0f0f0f0f0fu;
  const std::uint64_t upTo = counts * ONES;  // byte b: the bits in bytes 0 to b, at most 64
  // The high bit of byte b is set where upTo's byte b exceeds `position`: below 128, no byte
  // borrows from the next. The bytes without it come before the byte that holds the bit.
  const std::uint64_t beyond =
      ((upTo | HIGHS) - ONES * static_cast<std::uint64_t>(position + 1)) & HIGHS;
  const auto byte = static_cast<std::int32_t>(8 - (((beyond >> 7) * ONES) >> 56));
  position -= static_cast<std::int32_t>(((upTo << 8) >> (8 * byte)) & 0xff);
  const auto bits = static_cast<std::size_t>((word >> (8 * byte)) & 0xff);
  return 8 * byte + BIT_AT_IN_BYTE[bits][static_cast<std::size_t>(position)];
}

// The node at `position` (from 0) in the ascending order of `set`.
template <std::size_t W>
[[gnu::always_inline]] constexpr NodeIndex nodeAt(const NodeSet<W>& set, std::int32_t position) {
  if constexpr (W == 1) return bitAt(set.words[0], position);
  for (std::size_t w = 0;; ++w) {
    const std::uint64_t word = set.words[w];
    const std::int32_t here = bitsIn(word);
    if (position >= here) {
      position -= here;
      continue;
    }
    return static_cast<NodeIndex>(64 * w) + bitAt(word, position);
  }
}

// Calls visit(v) for every node v of `set`, ascending. The set is taken as it was at the call.
// Given `words`, only the set's first words are read: those that a graph's nodes take, beyond
// which every set of its nodes is empty (see wordsInUse).
template <std::size_t W, typename Visit>
[[gnu::always_inline]] inline void forEachNode(const NodeSet<W>& set, Visit visit,
                                               std::size_t words = W) {
  for (std::size_t w = 0; w < words; ++w)
    for (std::uint64_t word = set.words[w]; word != 0; word &= word - 1)
      visit(static_cast<NodeIndex>(64 * w) + std::countr_zero(word));
}

// True when test(v) holds for some node v of `set`, trying them in ascending order (in the
// first `words`, as forEachNode).
template <std::size_t W, typename Test>
[[gnu::always_inline]] inline bool anyNode(const NodeSet<W>& set, Test test,
                                           std::size_t words = W) {
  for (std::size_t w = 0; w < words; ++w)
    for (std::uint64_t word = set.words[w]; word != 0; word &= word - 1)
      if (test(static_cast<NodeIndex>(64 * w) + std::countr_zero(word))) return true;
  return false;
}

// The set whose word w is wordOf(w): a set that combines several rows is built in one pass over
// the words, without the temporary sets of the operators (at the wider widths each temporary is
// a copy of hundreds of bytes).
template <std::size_t W, typename WordOf>
[[gnu::always_inline]] inline NodeSet<W> setOfWords(WordOf wordOf) {
  NodeSet<W> set;
  for (std::size_t w = 0; w < W; ++w) set.words[w] = wordOf(w);
  return set;
}

// Adds to `set` the nodes of the set whose word w is wordOf(w), in one pass.
template <std::size_t W, typename WordOf>
[[gnu::always_inline]] inline void uniteWithWords(NodeSet<W>& set, WordOf wordOf,
                                                  std::size_t words = W) {
  for (std::size_t w = 0; w < words; ++w) set.words[w] |= wordOf(w);
}

// Calls visit(v) for every node v of the set whose word w is wordOf(w), ascending, without
// building that set.
template <std::size_t W, typename WordOf, typename Visit>
[[gnu::always_inline]] inline void forEachNodeOfWords(WordOf wordOf, Visit visit,
                                                      std::size_t words = W) {
  for (std::size_t w = 0; w < words; ++w)
    for (std::uint64_t word = wordOf(w); word != 0; word &= word - 1)
      visit(static_cast<NodeIndex>(64 * w) + std::countr_zero(word));
}

// True when test(v) holds for some node v of the set whose word w is wordOf(w), trying them in
// ascending order, without building that set.
template <std::size_t W, typename WordOf, typename Test>
[[gnu::always_inline]] inline bool anyNodeOfWords(WordOf wordOf, Test test, std::size_t words = W) {
  for (std::size_t w = 0; w < words; ++w)
    for (std::uint64_t word = wordOf(w); word != 0; word &= word - 1)
      if (test(static_cast<NodeIndex>(64 * w) + std::countr_zero(word))) return true;
  return false;
}

// Whether the set whose word w is wordOf(w) is empty, without building it.
template <std::size_t W, typename WordOf>
[[gnu::always_inline]] inline bool noNodeInWords(WordOf wordOf, std::size_t words = W) {
  for (std::size_t w = 0; w < words; ++w)
    if (wordOf(w) != 0) return false;
  return true;
}

// Moves into `frontier` the nodes of `found` that are not yet in `reached`, and adds them to
// `reached`, in one pass over the first `words`; returns whether there were any.
template <std::size_t W>
[[gnu::always_inline]] inline bool takeNewNodes(NodeSet<W>& reached, NodeSet<W>& frontier,
                                                const NodeSet<W>& found, std::size_t words = W) {
  std::uint64_t any = 0;
  for (std::size_t w = 0; w < words; ++w) {
    const std::uint64_t fresh = found.words[w] & ~reached.words[w];
    frontier.words[w] = fresh;
    reached.words[w] |= fresh;
    any |= fresh;
  }
  return any != 0;
}

// One set per node of the graph, rows 0 to n - 1.
template <std::size_t W>
using NodeSets = std::vector<NodeSet<W>>;

// The same graph as a GraphMatrix, held as three node sets per node, so that a whole row is
// tested or changed a word at a time. For every pair a, b:
//   b in adjacent[a]  <=> [a][b] != 0
//   b in headAt[a]    <=> [a][b] is -1 or 3 (an arrowhead at a)
//   b in headAway[a]  <=> [a][b] is 1 or 3  (an arrowhead at b), i.e. a in headAt[b]
//
// The node count is the number of rows, which every routine over the form reads from it.
template <std::size_t W>
struct MaskGraph {
  // The empty graph on n <= 64 W nodes.
  explicit MaskGraph(NodeIndex n)
      : adjacent(static_cast<std::size_t>(n)),
        headAt(static_cast<std::size_t>(n)),
        headAway(static_cast<std::size_t>(n)) {}

  NodeIndex nodes() const { return static_cast<NodeIndex>(adjacent.size()); }

  // What a graph on n nodes allocates: three sets per node.
  static constexpr ByteCount allocatedBytes(NodeIndex n) {
    return 3 * static_cast<ByteCount>(n) * sizeof(NodeSet<W>);
  }

  NodeSets<W> adjacent;
  NodeSets<W> headAt;
  NodeSets<W> headAway;

  bool operator==(const MaskGraph&) const = default;
};

// The words of a row that the graph's nodes take: every set of its nodes is empty beyond them.
// A graph takes the width of the next power of two words, so that between two widths a loop
// bounded by these words costs what the node count asks, not what the width holds.
template <std::size_t W>
[[gnu::always_inline]] inline std::size_t wordsInUse(const MaskGraph<W>& graph) {
  if constexpr (W <= 4) {
    return W;  // a row of a few words costs less as a loop of known length
  } else {
    return (static_cast<std::size_t>(graph.nodes()) + 63) / 64;
  }
}

// The mask form of a matrix on at most 64 W nodes with the pair invariant.
template <std::size_t W>
MaskGraph<W> maskGraphOf(const GraphMatrix& graph);

// The matrix that `graph` stands for.
template <std::size_t W>
GraphMatrix matrixOf(const MaskGraph<W>& graph);

// The edge code of a cell from its three bits: adjacent (1), arrowhead at the row node (2),
// arrowhead at the column node (4).
inline constexpr std::int32_t CODE_OF_MASK_BITS[8] = {EDGE_NONE, EDGE_UNDIRECTED, EDGE_NONE,
                                                      EDGE_FROM, EDGE_NONE,       EDGE_TO,
                                                      EDGE_NONE, EDGE_BIDIRECTED};

// The edge code of cell [a][b].
template <std::size_t W>
[[gnu::always_inline]] inline std::int32_t edgeCode(const MaskGraph<W>& graph, NodeIndex a,
                                                    NodeIndex b) {
  const auto a_ = static_cast<std::size_t>(a);
  return CODE_OF_MASK_BITS[(contains(graph.adjacent[a_], b) ? 1 : 0) |
                           (contains(graph.headAt[a_], b) ? 2 : 0) |
                           (contains(graph.headAway[a_], b) ? 4 : 0)];
}

// The neighbours b >= from of node a, ascending, at most `room` of them into `out`; returns how
// many were written. From the set bits of the row's adjacency, so that a sparse row costs its
// words and its neighbours, not a cell per node.
template <std::size_t W>
std::int32_t neighboursOf(const MaskGraph<W>& graph, NodeIndex a, NodeIndex from, Neighbour* out,
                          std::int32_t room) {
  const auto a_ = static_cast<std::size_t>(a);
  const auto first = static_cast<std::size_t>(from) / 64;
  std::int32_t count = 0;
  for (std::size_t w = first; w < W; ++w) {
    std::uint64_t word = graph.adjacent[a_].words[w];
    if (w == first) word &= ~std::uint64_t{0} << (from % 64);
    const std::uint64_t at = graph.headAt[a_].words[w];
    const std::uint64_t away = graph.headAway[a_].words[w];
    for (; word != 0; word &= word - 1) {
      if (count == room) return count;
      const int bit = std::countr_zero(word);
      out[count++] = {static_cast<NodeIndex>(64 * w) + bit,
                      CODE_OF_MASK_BITS[1 | (((at >> bit) & 1) << 1) | (((away >> bit) & 1) << 2)]};
    }
  }
  return count;
}

// How many cells [a][b], b >= from, hold each code, indexed by code + 1 (EDGE_FROM first): by
// bit counts of the row's words.
template <std::size_t W>
CodeCounts codeCountsOf(const MaskGraph<W>& graph, NodeIndex a, NodeIndex from) {
  const auto a_ = static_cast<std::size_t>(a);
  const auto first = static_cast<std::size_t>(from) / 64;
  CodeCounts counts{};
  for (std::size_t w = first; w < W; ++w) {
    std::uint64_t adjacent = graph.adjacent[a_].words[w];
    if (w == first) adjacent &= ~std::uint64_t{0} << (from % 64);
    const std::uint64_t at = graph.headAt[a_].words[w] & adjacent;
    const std::uint64_t away = graph.headAway[a_].words[w] & adjacent;
    counts[EDGE_FROM + 1] += bitsIn(at & ~away);
    counts[EDGE_TO + 1] += bitsIn(away & ~at);
    counts[EDGE_BIDIRECTED + 1] += bitsIn(at & away);
    counts[EDGE_UNDIRECTED + 1] += bitsIn(adjacent & ~(at | away));
  }
  return counts;
}

// The cells [a][b], b > a, of every row a, packed: row a in 3 w words from word 3 w a, for the
// w words of a row in use, word by word the words of adjacent, headAt and headAway with the
// bits of nodes up to a cleared. The packing does not depend on the width, as the words beyond
// the nodes are empty; returns 3 w, or -1 when the rows take more than `room` words.
template <std::size_t W>
std::int32_t packedRowsOf(const MaskGraph<W>& graph, std::uint64_t* out, std::size_t room) {
  const auto n = static_cast<std::size_t>(graph.nodes());
  const std::size_t words = (n + 63) / 64;
  if (packedRowsRoom(graph.nodes()) > room) return -1;
  std::uint64_t* at = out;
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t w = 0; w < words; ++w) {
      // The nodes after a: none in the words before a's, those above its bit in a's word.
      const std::uint64_t after = w < a / 64    ? 0
                                  : w == a / 64 ? (~std::uint64_t{0} << (a % 64)) << 1
                                                : ~std::uint64_t{0};
      *at++ = graph.adjacent[a].words[w] & after;
      *at++ = graph.headAt[a].words[w] & after;
      *at++ = graph.headAway[a].words[w] & after;
    }
  }
  return static_cast<std::int32_t>(3 * words);
}

// Puts an arrowhead at a on the existing edge a-b (a - b becomes b -> a, a -> b becomes a <-> b).
template <std::size_t W>
inline void addArrowheadAt(MaskGraph<W>& graph, NodeIndex a, NodeIndex b) {
  insertNode(graph.headAt[static_cast<std::size_t>(a)], b);
  insertNode(graph.headAway[static_cast<std::size_t>(b)], a);
}

// Writes both cells of the pair a-b: code at [a][b], its partner at [b][a]. Inline always: the
// transition writes and undoes every candidate's pairs with it.
template <std::size_t W>
[[gnu::always_inline]] inline void setEdge(MaskGraph<W>& graph, NodeIndex a, NodeIndex b,
                                           std::int32_t code) {
  const auto a_ = static_cast<std::size_t>(a);
  const auto b_ = static_cast<std::size_t>(b);
  // Clears the pair in every mask of both rows, then sets what the code says.
  eraseNode(graph.adjacent[a_], b);
  eraseNode(graph.adjacent[b_], a);
  eraseNode(graph.headAt[a_], b);
  eraseNode(graph.headAway[b_], a);
  eraseNode(graph.headAway[a_], b);
  eraseNode(graph.headAt[b_], a);
  if (code == EDGE_NONE) return;
  insertNode(graph.adjacent[a_], b);
  insertNode(graph.adjacent[b_], a);
  if (hasArrowheadAtRowNode(code)) addArrowheadAt(graph, a, b);
  if (hasArrowheadAtColumnNode(code)) addArrowheadAt(graph, b, a);
}

// Word w of the sets of a row below: which of the nodes 64 w to 64 w + 63 are joined to a in
// each way.
template <std::size_t W>
[[gnu::always_inline]] inline std::uint64_t undirectedWordAt(const MaskGraph<W>& graph, NodeIndex a,
                                                             std::size_t w) {
  const auto a_ = static_cast<std::size_t>(a);
  return graph.adjacent[a_].words[w] & ~(graph.headAt[a_].words[w] | graph.headAway[a_].words[w]);
}
template <std::size_t W>
[[gnu::always_inline]] inline std::uint64_t undirectedOrBidirectedWordAt(const MaskGraph<W>& graph,
                                                                         NodeIndex a,
                                                                         std::size_t w) {
  const auto a_ = static_cast<std::size_t>(a);
  return graph.adjacent[a_].words[w] & ~(graph.headAt[a_].words[w] ^ graph.headAway[a_].words[w]);
}
template <std::size_t W>
[[gnu::always_inline]] inline std::uint64_t bidirectedWordAt(const MaskGraph<W>& graph, NodeIndex a,
                                                             std::size_t w) {
  const auto a_ = static_cast<std::size_t>(a);
  return graph.headAt[a_].words[w] & graph.headAway[a_].words[w];
}
template <std::size_t W>
[[gnu::always_inline]] inline std::uint64_t directedWordFrom(const MaskGraph<W>& graph, NodeIndex a,
                                                             std::size_t w) {
  const auto a_ = static_cast<std::size_t>(a);
  return graph.headAway[a_].words[w] & ~graph.headAt[a_].words[w];
}
template <std::size_t W>
[[gnu::always_inline]] inline std::uint64_t directedWordInto(const MaskGraph<W>& graph, NodeIndex a,
                                                             std::size_t w) {
  const auto a_ = static_cast<std::size_t>(a);
  return graph.headAt[a_].words[w] & ~graph.headAway[a_].words[w];
}
// The nodes b joined to a by an undirected or bidirected edge or by a -> b: every neighbour but
// those with an edge b -> a.
template <std::size_t W>
[[gnu::always_inline]] inline std::uint64_t notIntoWordAt(const MaskGraph<W>& graph, NodeIndex a,
                                                          std::size_t w) {
  const auto a_ = static_cast<std::size_t>(a);
  return graph.adjacent[a_].words[w] & ~(graph.headAt[a_].words[w] & ~graph.headAway[a_].words[w]);
}

// The nodes b joined to a by an undirected or bidirected edge or by b -> a: every neighbour but
// those with an edge a -> b.
template <std::size_t W>
[[gnu::always_inline]] inline std::uint64_t notOutOfWordAt(const MaskGraph<W>& graph, NodeIndex a,
                                                           std::size_t w) {
  const auto a_ = static_cast<std::size_t>(a);
  return graph.adjacent[a_].words[w] & ~(graph.headAway[a_].words[w] & ~graph.headAt[a_].words[w]);
}

// The nodes joined to a by an undirected edge.
template <std::size_t W>
[[gnu::always_inline]] inline NodeSet<W> undirectedAt(const MaskGraph<W>& graph, NodeIndex a) {
  return setOfWords<W>([&](std::size_t w) { return undirectedWordAt(graph, a, w); });
}

// The nodes joined to a by an undirected or a bidirected edge: a's chain-component neighbours.
template <std::size_t W>
[[gnu::always_inline]] inline NodeSet<W> undirectedOrBidirectedAt(const MaskGraph<W>& graph,
                                                                  NodeIndex a) {
  return setOfWords<W>([&](std::size_t w) { return undirectedOrBidirectedWordAt(graph, a, w); });
}

// The nodes joined to a by a bidirected edge.
template <std::size_t W>
[[gnu::always_inline]] inline NodeSet<W> bidirectedAt(const MaskGraph<W>& graph, NodeIndex a) {
  return setOfWords<W>([&](std::size_t w) { return bidirectedWordAt(graph, a, w); });
}

// The nodes b with a directed edge a -> b.
template <std::size_t W>
[[gnu::always_inline]] inline NodeSet<W> directedFrom(const MaskGraph<W>& graph, NodeIndex a) {
  return setOfWords<W>([&](std::size_t w) { return directedWordFrom(graph, a, w); });
}

// Calls f.template operator()<W>() with the width of graphs on n nodes
// (n <= MASK_GRAPH_MAX_NODES), and returns what it returns.
template <typename F, std::size_t I = 0>
decltype(auto) withMaskWidth(std::int32_t n, F&& f) {
  if constexpr (I + 1 < MASK_WIDTHS.size()) {
    if (static_cast<std::int64_t>(n) > static_cast<std::int64_t>(64 * MASK_WIDTHS[I]))
      return withMaskWidth<F, I + 1>(n, static_cast<F&&>(f));
  }
  return f.template operator()<MASK_WIDTHS[I]>();
}

}  // namespace mvrcg
