#pragma once

#include <functional>
#include <optional>
#include <string>

#include "graph/graph_matrix.hpp"
#include "graph/graph_view.hpp"
#include "graph/text_file.hpp"

namespace mvrcg {

// The matrix text: a header "V0,V1,...", then one comma-separated row of edge codes per node,
// every line ended by "\n". A graph of no nodes has an empty header line.
std::string matrixText(const GraphView& graph);

// The same text appended to `text` a line at a time: after each line lineEnded (if given) sees
// `text`, and may hand it on and clear it, so that a large graph's text need not be held whole.
void appendMatrixText(const GraphView& graph, std::string& text,
                      const std::function<void(std::string&)>& lineEnded);

// The room that matrixText takes for a graph on n nodes: a code and a comma per cell, a little
// more per row.
constexpr ByteCount matrixTextBytes(std::int32_t n) {
  const auto rows = static_cast<ByteCount>(n < 0 ? 0 : n);
  return rows * (3 * rows + 8);
}

// Writes the matrix text of `graph` to the file at `path`, replacing any file of that name.
std::optional<Problem> saveGraph(const GraphView& graph, const std::string& path);

}  // namespace mvrcg
