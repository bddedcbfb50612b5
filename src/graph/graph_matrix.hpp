#pragma once

#include <cstdint>
#include <vector>

#include "common/memory_budget.hpp"

namespace mvrcg {

// Edge codes. Cell [a][b] describes the edge a-b as seen from a; its partner [b][a] is fixed by
// it: 0 with 0, 1 with -1, 2 with 2, 3 with 3.
inline constexpr std::int32_t EDGE_NONE = 0;
inline constexpr std::int32_t EDGE_TO = 1;     // a -> b
inline constexpr std::int32_t EDGE_FROM = -1;  // b -> a
inline constexpr std::int32_t EDGE_UNDIRECTED = 2;
inline constexpr std::int32_t EDGE_BIDIRECTED = 3;

// Cell [a][b] shows an arrowhead at a (b -> a or a <-> b).
constexpr bool hasArrowheadAtRowNode(std::int32_t cell) {
  return cell == EDGE_FROM || cell == EDGE_BIDIRECTED;
}
// Cell [a][b] shows an arrowhead at b (a -> b or a <-> b).
constexpr bool hasArrowheadAtColumnNode(std::int32_t cell) {
  return cell == EDGE_TO || cell == EDGE_BIDIRECTED;
}

// A mixed graph on nodes() nodes: one separately allocated row of nodes() cells per node.
// Copying is a deep copy (row array, then rows in ascending order); destruction releases every
// row and then the row array, so no path can leak a graph.
//
// A graph carries its own node count, and every routine over it takes both dimensions from it
// (where the chain's design reads one count for the whole process), so that graphs of different
// sizes live side by side, in one thread or several. Built with MVRCG_CHECKS (debug builds and
// the test preset), every row access checks the row against that count.
class GraphMatrix {
 public:
  // The empty graph on `nodes` nodes.
  explicit GraphMatrix(std::int32_t nodes);

  std::int32_t nodes() const { return nodes_; }

  // What a graph on n nodes allocates: its row array and its rows.
  static constexpr ByteCount allocatedBytes(std::int32_t n) {
    const auto rows = static_cast<ByteCount>(n < 0 ? 0 : n);
    return rows * sizeof(std::vector<std::int32_t>) + rows * rows * sizeof(std::int32_t);
  }

  std::int32_t* operator[](std::int32_t row) { return rows_[checkedRow(row)].data(); }
  const std::int32_t* operator[](std::int32_t row) const { return rows_[checkedRow(row)].data(); }

  // Cell [a][b], bounds-checked in every build (std::out_of_range): for the readers, which
  // place cells that their input names.
  std::int32_t& at(std::int32_t a, std::int32_t b) { return rows_.at(index(a)).at(index(b)); }
  std::int32_t at(std::int32_t a, std::int32_t b) const { return rows_.at(index(a)).at(index(b)); }

  bool operator==(const GraphMatrix&) const = default;

 private:
  static std::size_t index(std::int32_t k) { return static_cast<std::size_t>(k); }
#ifdef MVRCG_CHECKS
  std::size_t checkedRow(std::int32_t row) const;
#else
  static std::size_t checkedRow(std::int32_t row) { return static_cast<std::size_t>(row); }
#endif

  std::int32_t nodes_;
  std::vector<std::vector<std::int32_t>> rows_;
};

// An exact deep copy that the caller owns.
GraphMatrix copyGraph(const GraphMatrix& source);

// Writes both cells of the pair a-b: code at [a][b], its partner at [b][a].
void setEdge(GraphMatrix& graph, std::int32_t a, std::int32_t b, std::int32_t code);

// The partner code of a cell: what [b][a] holds when [a][b] holds `code`.
constexpr std::int32_t partnerCode(std::int32_t code) {
  return code == EDGE_TO ? EDGE_FROM : code == EDGE_FROM ? EDGE_TO : code;
}

}  // namespace mvrcg
