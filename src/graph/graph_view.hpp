#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "graph/graph_matrix.hpp"

namespace mvrcg {

// The edge code of cell [a][b] of a matrix, as every graph form gives it.
inline std::int32_t edgeCode(const GraphMatrix& graph, std::int32_t a, std::int32_t b) {
  return graph[a][b];
}

// A node b of row a with a != 0 in cell [a][b], and that code.
struct Neighbour {
  std::int32_t node;
  std::int32_t code;
};

// The neighbours b >= from of node a in a matrix, ascending, at most `room` of them into `out`;
// returns how many were written.
inline std::int32_t neighboursOf(const GraphMatrix& graph, std::int32_t a, std::int32_t from,
                                 Neighbour* out, std::int32_t room) {
  const std::int32_t* row = graph[a];
  std::int32_t count = 0;
  for (std::int32_t b = from; b < graph.nodes() && count < room; ++b)
    if (row[b] != EDGE_NONE) out[count++] = {b, row[b]};
  return count;
}

// How many cells of a row hold each code, indexed by code + 1 (EDGE_FROM first); the count of
// EDGE_NONE is left at 0.
using CodeCounts = std::array<std::int32_t, 5>;

// The same for the cells [a][b], b >= from, of a matrix.
inline CodeCounts codeCountsOf(const GraphMatrix& graph, std::int32_t a, std::int32_t from) {
  const std::int32_t* row = graph[a];
  CodeCounts counts{};
  for (std::int32_t b = from; b < graph.nodes(); ++b)
    if (row[b] >= EDGE_FROM && row[b] <= EDGE_BIDIRECTED && row[b] != EDGE_NONE)
      ++counts[row[b] + 1];
  return counts;
}

namespace detail {
// Unqualified, so that the overloads for the graph's form are found where the view is made.
template <typename Graph>
std::int32_t cellOf(const void* graph, std::int32_t a, std::int32_t b) {
  return edgeCode(*static_cast<const Graph*>(graph), a, b);
}
template <typename Graph>
std::int32_t neighboursIn(const void* graph, std::int32_t a, std::int32_t from, Neighbour* out,
                          std::int32_t room) {
  return neighboursOf(*static_cast<const Graph*>(graph), a, from, out, room);
}
template <typename Graph>
CodeCounts codeCountsIn(const void* graph, std::int32_t a, std::int32_t from) {
  return codeCountsOf(*static_cast<const Graph*>(graph), a, from);
}
template <typename Graph>
std::int32_t packedRowsIn(const void* graph, std::uint64_t* out, std::size_t room) {
  if constexpr (requires(const Graph& form) { packedRowsOf(form, out, room); }) {
    return packedRowsOf(*static_cast<const Graph*>(graph), out, room);
  } else {
    return -1;
  }
}
}  // namespace detail

// The most words that any form packs the rows of a graph on n nodes in (see
// GraphView::packedRows): three per 64 nodes in each row.
constexpr std::size_t packedRowsRoom(std::int32_t n) {
  const auto nodes = static_cast<std::size_t>(n);
  return 3 * nodes * ((nodes + 63) / 64);
}

// A read-only look at the cells of a graph in whatever form it is kept (a
// GraphMatrix, a chain's mask form), for the writers, without a copy: cell by cell, or row by
// row through the neighbours, which a sparse graph in mask form gives without touching the
// empty cells. The graph must outlive the view and not change while it is read.
class GraphView {
 public:
  // Any form with a nodes() member and edgeCode(form, a, b), neighboursOf(form, a, from, out,
  // room) and codeCountsOf(form, a, from) overloads, and where the form packs its rows a
  // packedRowsOf(form, out, room) overload.
  template <typename Graph>
  explicit GraphView(const Graph& graph)
      : nodes_(graph.nodes()),
        graph_(&graph),
        code_(&detail::cellOf<Graph>),
        neighbours_(&detail::neighboursIn<Graph>),
        codeCounts_(&detail::codeCountsIn<Graph>),
        packedRows_(&detail::packedRowsIn<Graph>) {}
  // A matrix is looked at as it stands wherever a view is asked for.
  GraphView(const GraphMatrix& graph)  // NOLINT(google-explicit-constructor)
      : nodes_(graph.nodes()),
        graph_(&graph),
        code_(&detail::cellOf<GraphMatrix>),
        neighbours_(&detail::neighboursIn<GraphMatrix>),
        codeCounts_(&detail::codeCountsIn<GraphMatrix>),
        packedRows_(&detail::packedRowsIn<GraphMatrix>) {}

  std::int32_t nodes() const { return nodes_; }

  std::int32_t edgeCode(std::int32_t a, std::int32_t b) const { return code_(graph_, a, b); }

  // As neighboursOf: the neighbours b >= from of a, ascending, at most `room` into `out`.
  std::int32_t neighbours(std::int32_t a, std::int32_t from, Neighbour* out,
                          std::int32_t room) const {
    return neighbours_(graph_, a, from, out, room);
  }

  // As codeCountsOf: how many cells [a][b], b >= from, hold each code.
  CodeCounts codeCounts(std::int32_t a, std::int32_t from) const {
    return codeCounts_(graph_, a, from);
  }

  // The cells [a][b], b > a, of every row a, as the form packs them into words, where it does
  // (the mask forms: the row's three sets): row a takes words [a s, (a + 1) s) of `out`, for
  // the returned s, and two rows hold the same cells exactly when their words are equal, which
  // a writer that keeps what it formatted tells without reading the neighbours. Returns -1
  // where the form packs no rows or they take more than `room` words.
  std::int32_t packedRows(std::uint64_t* out, std::size_t room) const {
    return packedRows_(graph_, out, room);
  }

 private:
  std::int32_t nodes_;
  const void* graph_;
  std::int32_t (*code_)(const void*, std::int32_t, std::int32_t);
  std::int32_t (*neighbours_)(const void*, std::int32_t, std::int32_t, Neighbour*, std::int32_t);
  CodeCounts (*codeCounts_)(const void*, std::int32_t, std::int32_t);
  std::int32_t (*packedRows_)(const void*, std::uint64_t*, std::size_t);
};

// Calls visit(b, code) for every neighbour b >= from of node a, ascending: one call of the
// form per batch of neighbours.
template <typename Visit>
void forEachNeighbour(const GraphView& graph, std::int32_t a, std::int32_t from, Visit&& visit) {
  constexpr std::int32_t ROOM = 128;
  Neighbour batch[ROOM];
  for (;;) {
    const std::int32_t count = graph.neighbours(a, from, batch, ROOM);
    for (std::int32_t k = 0; k < count; ++k) visit(batch[k].node, batch[k].code);
    if (count < ROOM) return;
    from = batch[ROOM - 1].node + 1;
  }
}

}  // namespace mvrcg
