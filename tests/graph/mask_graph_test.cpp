/*
 * Checks the bit-mask form of a graph against the plain GraphMatrix, which serves as the
 * reference. A matrix is turned into masks with maskGraphOf, and then cells, writes, neighbour
 * batches, code counts and packed rows are compared with answers worked out from the matrix.
 * withMaskWidth turns a run-time node count into the compile-time width W that the templates need.
 * The NodeSet helpers are tested on their own at the end, against a sorted list of members. Random
 * input is seeded from the node count or the width, so a failure can be repeated.
 */
#include "graph/mask_graph.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chain/random_source.hpp"
#include "support/graph_builder.hpp"
#include "support/graph_enumeration.hpp"
#include "support/random_graphs.hpp"

namespace mvrcg {
namespace {

using testing::edgesOf;

TEST(MaskGraph, HoldsEveryGraphOfThreeNodesCellForCell) {
  testing::forEachGraph(3, testing::ALL_CODES, [](const GraphMatrix& graph) {
    const MaskGraph<1> masks = maskGraphOf<1>(graph);
    for (std::int32_t a = 0; a < graph.nodes(); ++a) {
      for (std::int32_t b = 0; b < graph.nodes(); ++b) {
        ASSERT_EQ(edgeCode(masks, a, b), graph[a][b]) << edgesOf(graph);
        // headAway and headAt hold the same facts transposed: b is in a's headAway row exactly
        // when a is in b's headAt row. Code that changes one must change the other.
        ASSERT_EQ(contains(masks.headAway[a], b), contains(masks.headAt[b], a)) << edgesOf(graph);
      }
    }
    ASSERT_EQ(matrixOf(masks), graph) << edgesOf(graph);
  });
}

// Random writes into both forms of the same graph keep them the same graph, at node counts that
// fill one word, spill into a second, and fill several.
TEST(MaskGraph, SetEdgeWritesThePairAsTheMatrixDoes) {
  for (const std::int32_t n : {2, 9, 64, 65, 100, 128, 200}) {
    // W is the smallest offered width that holds n: 64 nodes take one word, 65 take two, 200 take
    // four.
    withMaskWidth(n, [&]<std::size_t W>() {
      CRandSource random(static_cast<std::uint32_t>(n));
      GraphMatrix matrix = testing::randomGraph(n, 0.3, testing::EDGE_CODES, random);
      MaskGraph<W> masks = maskGraphOf<W>(matrix);
      for (int write = 0; write < 3000; ++write) {
        const std::int32_t a = random.below(n);
        // An edge needs two different ends, so b is redrawn until it differs from a. This would
        // never finish for one node, which is why the counts start at 2.
        std::int32_t b = random.below(n);
        while (b == a) b = random.below(n);
        const std::int32_t code = testing::ALL_CODES[static_cast<std::size_t>(random.below(5))];
        setEdge(matrix, a, b, code);
        setEdge(masks, a, b, code);
        // Just the two rows that the write touches are compared here; a stray change in another
        // row shows in the whole-graph checks after the loop.
        for (std::int32_t c = 0; c < n; ++c) {
          ASSERT_EQ(edgeCode(masks, a, c), matrix[a][c]) << n << " write " << write;
          ASSERT_EQ(edgeCode(masks, b, c), matrix[b][c]) << n << " write " << write;
        }
      }
      // Stronger than equal cells: the masks after many writes must equal those built afresh, with
      // no leftover bits.
      EXPECT_EQ(masks, maskGraphOf<W>(matrix)) << n;
      EXPECT_EQ(matrixOf(masks), matrix) << n;
    });
  }
}

// A row's neighbours and code counts from the mask form, in batches of every size and from
// starts inside and at the edges of words, are the row's nonzero cells.
TEST(MaskGraph, GivesARowsNeighboursAndCodeCountsAsItsCells) {
  for (const std::int32_t n : {9, 64, 65, 200}) {
    withMaskWidth(n, [&]<std::size_t W>() {
      CRandSource random(static_cast<std::uint32_t>(n) + 7);
      const GraphMatrix matrix = testing::randomGraph(n, 0.5, testing::EDGE_CODES, random);
      const MaskGraph<W> masks = maskGraphOf<W>(matrix);
      for (std::int32_t a = 0; a < n; ++a) {
        // a + 1 starts just past the diagonal, and n is a valid start that yields nothing.
        for (const std::int32_t from : {0, a + 1, 63, 64, 130, n}) {
          if (from > n) continue;
          std::vector<Neighbour> cells;
          CodeCounts counts{};
          for (std::int32_t b = from; b < n; ++b) {
            if (matrix[a][b] == EDGE_NONE) continue;
            cells.push_back({b, matrix[a][b]});
            // Counts are indexed by code plus one, which leaves room for a code of -1. Absent
            // edges were skipped above, so they must not be counted.
            ++counts[static_cast<std::size_t>(matrix[a][b] + 1)];
          }
          ASSERT_EQ(codeCountsOf(masks, a, from), counts) << n << " row " << a << " from " << from;
          for (const std::int32_t room : {1, 3, n}) {
            std::vector<Neighbour> batch(static_cast<std::size_t>(room));
            std::size_t seen = 0;
            for (std::int32_t start = from;;) {
              const std::int32_t count = neighboursOf(masks, a, start, batch.data(), room);
              ASSERT_LE(count, room);
              for (std::int32_t k = 0; k < count; ++k, ++seen) {
                ASSERT_LT(seen, cells.size()) << n << " row " << a;
                ASSERT_EQ(batch[static_cast<std::size_t>(k)].node, cells[seen].node)
                    << n << " row " << a;
                ASSERT_EQ(batch[static_cast<std::size_t>(k)].code, cells[seen].code)
                    << n << " row " << a;
              }
              // A full batch may have more behind it, so the walk resumes one past its last node;
              // a short batch ends the row. Six neighbours with room for three give two full
              // batches and then an empty one that stops the loop.
              if (count < room) break;
              start = batch[static_cast<std::size_t>(room - 1)].node + 1;
            }
            ASSERT_EQ(seen, cells.size())
                << n << " row " << a << " from " << from << " room " << room;
          }
        }
      }
    });
  }
}

// The packed rows of two graphs hold the same words for a row exactly where the two rows hold
// the same cells b > a, at node counts within a word, at its end and past it; the words do not
// depend on the width, and rows that do not fit the room are not packed.
TEST(MaskGraph, PackedRowsAreEqualExactlyWhereTheRowsAre) {
  for (const std::int32_t n : {1, 9, 63, 64, 65, 130}) {
    withMaskWidth(n, [&]<std::size_t W>() {
      CRandSource random(static_cast<std::uint32_t>(n) + 11);
      const GraphMatrix first = testing::randomGraph(n, 0.4, testing::EDGE_CODES, random);
      GraphMatrix second = first;
      // A single node has no pair to change, and drawing b would never end, hence the test on n.
      for (int change = 0; change < n / 3 + 1 && n > 1; ++change) {
        const std::int32_t a = random.below(n);
        std::int32_t b = random.below(n);
        while (b == a) b = random.below(n);
        // The drawn code may be the one already there, or a later change may undo an earlier one.
        // The rows that differ are therefore found from the cells below, not from this list of
        // changes.
        setEdge(second, a, b, testing::ALL_CODES[static_cast<std::size_t>(random.below(5))]);
      }
      const std::size_t room = packedRowsRoom(n);
      // The spare word past the room starts as zero in each buffer, so comparing whole vectors
      // also shows a write past the end made at one width and not at the other.
      std::vector<std::uint64_t> words(room + 1, 0);
      std::vector<std::uint64_t> otherWords(room + 1, 0);
      std::vector<std::uint64_t> widerWords(room + 1, 0);
      const std::int32_t stride = packedRowsOf(maskGraphOf<W>(first), words.data(), room);
      ASSERT_EQ(packedRowsOf(maskGraphOf<W>(second), otherWords.data(), room), stride) << n;
      ASSERT_EQ(static_cast<std::size_t>(stride) * static_cast<std::size_t>(n), room) << n;
      // The widest mask has no double, and if constexpr keeps that larger width from being
      // instantiated.
      if constexpr (W < MASK_WIDTHS.back()) {
        ASSERT_EQ(packedRowsOf(maskGraphOf<2 * W>(first), widerWords.data(), room), stride) << n;
        EXPECT_EQ(widerWords, words) << n;
      }
      std::int32_t changedRows = 0;
      for (std::int32_t a = 0; a < n; ++a) {
        bool sameCells = true;
        // A pair belongs to the row of its lower node: changing the edge between 5 and 2 can alter
        // packed row 2 but not row 5.
        for (std::int32_t b = a + 1; b < n; ++b)
          sameCells = sameCells && first[a][b] == second[a][b];
        const auto at = words.begin() + static_cast<std::ptrdiff_t>(a) * stride;
        const auto otherAt = otherWords.begin() + static_cast<std::ptrdiff_t>(a) * stride;
        EXPECT_EQ(std::equal(at, at + stride, otherAt), sameCells) << n << " row " << a;
        changedRows += sameCells ? 0 : 1;
      }
      if (n > 1) {
        // Without a changed row the comparison above would have tested equal rows alone.
        EXPECT_GT(changedRows, 0) << n;
      }
      // One word too few must give -1.
      EXPECT_EQ(packedRowsOf(maskGraphOf<W>(first), words.data(), room - 1), n > 0 ? -1 : 0);
      // A view of a plain matrix gives -1 even with enough room, so callers need another way to
      // compare such graphs.
      EXPECT_EQ(GraphView(first).packedRows(words.data(), room), -1) << n;
    });
  }
}

TEST(MaskGraph, WidthIsTheSmallestThatHoldsTheNodes) {
  // The cases sit on both sides of the limits. Widths double, so 129 nodes get four words although
  // three would hold them.
  const struct {
    std::int32_t n;
    std::size_t width;
  } cases[] = {{0, 1},
               {1, 1},
               {64, 1},
               {65, 2},
               {128, 2},
               {129, 4},
               {256, 4},
               {257, 8},
               {1024, 16},
               {1025, 32},
               {MASK_GRAPH_MAX_NODES, MASK_WIDTHS.back()}};
  for (const auto& c : cases) {
    EXPECT_EQ(maskWidthFor(c.n), c.width) << c.n;
    EXPECT_EQ(withMaskWidth(c.n, []<std::size_t W>() { return W; }), c.width) << c.n;
  }
}

// Every set helper against a plain list of the members, in widths of one, two and four words.
template <std::size_t W>
void expectSetHelpersAgree() {
  CRandSource random(11 + static_cast<std::uint32_t>(W));
  constexpr NodeIndex CAPACITY = NodeSet<W>::CAPACITY;
  // The edge cases come first: no node, the lowest, the highest, all of them, and both ends
  // together.
  std::vector<NodeSet<W>> sets = {NodeSet<W>{}, nodeBit<W>(0), nodeBit<W>(CAPACITY - 1),
                                  allNodes<W>(), nodeBit<W>(0) | nodeBit<W>(CAPACITY - 1)};
  for (int s = 0; s < 200; ++s) {
    NodeSet<W> set;
    // Sparse and dense sets, and sets with whole words empty.
    const std::int32_t keepOneIn = 1 + s % 5 * 8;
    // keepOneIn runs through 1, 9, 17, 25 and 33; at 1 each allowed node is kept. When s is a
    // multiple of 3, nodes in odd words are left out, so with four words only 0 to 63 and 128 to
    // 191 can appear.
    for (NodeIndex v = 0; v < CAPACITY; ++v)
      if (random.below(keepOneIn) == 0 && (s % 3 != 0 || v / 64 % 2 == 0)) insertNode(set, v);
    sets.push_back(set);
  }
  for (const NodeSet<W>& set : sets) {
    std::vector<NodeIndex> members;
    for (NodeIndex v = 0; v < CAPACITY; ++v)
      if (contains(set, v)) members.push_back(v);
    const auto size = static_cast<std::int32_t>(members.size());
    EXPECT_EQ(nodesIn(set), size);
    EXPECT_EQ(isEmpty(set), members.empty());
    EXPECT_EQ(atMostOneNode(set), size <= 1);
    EXPECT_EQ(lowestNode(set), members.empty() ? NO_NODE : members.front());
    for (std::int32_t p = 0; p < size; ++p)
      EXPECT_EQ(nodeAt(set, p), members[static_cast<std::size_t>(p)]);
    std::size_t after = 0;
    // As from rises, after moves along the sorted members to the first one not below it. from also
    // takes the value CAPACITY, one past the last node, where the answer must be NO_NODE.
    for (NodeIndex from = 0; from <= CAPACITY; ++from) {
      while (after < members.size() && members[after] < from) ++after;
      ASSERT_EQ(nextNode(set, from), after < members.size() ? members[after] : NO_NODE) << from;
    }
    std::vector<NodeIndex> visited;
    forEachNode(set, [&](NodeIndex v) { visited.push_back(v); });
    EXPECT_EQ(visited, members);
    if (size >= 2) {
      std::int32_t tried = 0;
      // The predicate counts its calls and passes at the second member, so exactly two calls are
      // expected.
      EXPECT_TRUE(anyNode(set, [&](NodeIndex v) { return ++tried, v == members[1]; }));
      EXPECT_EQ(tried, 2) << "anyNode stops at the first node that passes";
    }
    // The partner is picked by the set's size, which keeps the choice repeatable; the empty set
    // meets itself.
    const NodeSet<W> other = sets[members.size() % sets.size()];
    EXPECT_EQ(intersects(set, other), !isEmpty(set & other));
    NodeSet<W> rebuilt;
    for (const NodeIndex v : members) insertNode(rebuilt, v);
    EXPECT_EQ(rebuilt, set);
    if (size > 0) {
      eraseNode(rebuilt, members.front());
      EXPECT_EQ(nodesIn(rebuilt), size - 1);
      EXPECT_FALSE(contains(rebuilt, members.front()));
    }
  }
  for (NodeIndex n = 0; n <= CAPACITY; ++n) {
    const NodeSet<W> first = firstNodes<W>(n);
    ASSERT_EQ(nodesIn(first), n);
    // At full capacity there is no node n to ask about, so contains is skipped.
    ASSERT_EQ(n == CAPACITY || !contains(first, n), true) << n;
    ASSERT_TRUE(n == 0 || contains(first, n - 1)) << n;
  }
}

TEST(NodeSet, HelpersAgreeWithAListOfMembersInEveryWidthTried) {
  expectSetHelpersAgree<1>();
  expectSetHelpersAgree<2>();
  expectSetHelpersAgree<4>();
}

}  // namespace
}  // namespace mvrcg
