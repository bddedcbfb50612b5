#pragma once

#include <optional>
#include <string>

#include "graph/graph_matrix.hpp"
#include "graph/graph_view.hpp"
#include "graph/text_file.hpp"

namespace mvrcg {

// The matrix text: a header "V0,V1,...", then one comma-separated row of edge codes per node,
// every line ended by "\n". A graph of no nodes has an empty header line.
std::string matrixText(const GraphView& graph);

// Writes the matrix text of `graph` to the file at `path`, replacing any file of that name.
std::optional<FileError> saveGraph(const GraphView& graph, const std::string& path);

}  // namespace mvrcg
