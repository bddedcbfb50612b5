/*
 * Answers edge queries on a graph stored as one array of neighbour cells, row after row, by binary
 * search for a row's first cell at or above a node, so each row must ascend by node.
 */
#include "graph/neighbour_rows.hpp"

#include <algorithm>
#include <utility>

namespace mvrcg {

namespace {

// Row a's neighbours b >= from.
std::pair<const Neighbour*, const Neighbour*> rowFrom(const NeighbourRows& rows, std::int32_t a,
                                                      std::int32_t from) {
  const Neighbour* begin = rows.cells.data() + rows.rowStart[static_cast<std::size_t>(a)];
  // The last row reads its end here too, so rowStart needs one entry more than there are rows.
  const Neighbour* end = rows.cells.data() + rows.rowStart[static_cast<std::size_t>(a) + 1];
  return {std::lower_bound(begin, end, from,
                           [](const Neighbour& cell, std::int32_t b) { return cell.node < b; }),
          end};
}

}  // namespace

std::int32_t edgeCode(const NeighbourRows& rows, std::int32_t a, std::int32_t b) {
  const auto [at, end] = rowFrom(rows, a, b);
  // The search stops at the next higher neighbour when b is absent: with neighbours 2 and 7, b = 5
  // lands on 7, hence the node test.
  return at != end && at->node == b ? at->code : EDGE_NONE;
}

std::int32_t neighboursOf(const NeighbourRows& rows, std::int32_t a, std::int32_t from,
                          Neighbour* out, std::int32_t room) {
  const auto [at, end] = rowFrom(rows, a, from);
  // When `room` cuts the row short, a caller can resume from the last written node plus one.
  const auto count = static_cast<std::int32_t>(std::min<std::ptrdiff_t>(end - at, room));
  std::copy(at, at + count, out);
  return count;
}

CodeCounts codeCountsOf(const NeighbourRows& rows, std::int32_t a, std::int32_t from) {
  CodeCounts counts{};
  // The lowest code, EDGE_FROM, is -1 and lands at index 0; pairs without a cell are not counted
  // as EDGE_NONE.
  for (auto [at, end] = rowFrom(rows, a, from); at != end; ++at) ++counts[at->code + 1];
  return counts;
}

}  // namespace mvrcg
