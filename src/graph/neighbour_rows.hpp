#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graph/graph_view.hpp"

namespace mvrcg {

// A graph's cells that hold an edge, row by row, in room that grows with the edges, not with
// the n² cells of a matrix; a view reads it as it reads any form.
struct NeighbourRows {
  std::int32_t nodes() const { return static_cast<std::int32_t>(rowStart.size()) - 1; }

  std::vector<std::size_t> rowStart;  // row a is cells[rowStart[a]] up to cells[rowStart[a + 1]]
  std::vector<Neighbour> cells;       // ascending in each row
};

std::int32_t edgeCode(const NeighbourRows& rows, std::int32_t a, std::int32_t b);
std::int32_t neighboursOf(const NeighbourRows& rows, std::int32_t a, std::int32_t from,
                          Neighbour* out, std::int32_t room);
CodeCounts codeCountsOf(const NeighbourRows& rows, std::int32_t a, std::int32_t from);

}  // namespace mvrcg
