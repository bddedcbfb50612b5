#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/problem.hpp"
#include "graph/graph_matrix.hpp"

namespace mvrcg {

// What is wrong with `code` in cell [a][b] of a graph read row by row, whose cells before [a][b]
// are in `graph`: not an edge code, not 0 on the diagonal, or not the partner of [b][a].
std::optional<Problem> cellCodeProblem(const GraphMatrix& graph, std::int32_t a, std::int32_t b,
                                       std::int64_t code);

// A graph read, or why not: the line counted from 1, the header, or 0 when the file itself
// could not be read.
using ReadResult = Result<GraphMatrix>;

// The graph on `nodes` nodes (which must not be negative) whose matrix text is `text`, read
// strictly: the header must name exactly the nodes V0 .. V(nodes-1), every line must end with a
// line end (a "\r" before it is allowed, as text written on Windows has one), and there must be
// one row of `nodes` edge codes per node, with zeros on the diagonal and every pair of cells
// matching each other. `path` only names the file in an error.
ReadResult parseMatrixText(std::string_view text, const std::string& path, std::int32_t nodes);

// Reads the file at `path` and parses it as above.
ReadResult readSampleFile(const std::string& path, std::int32_t nodes);

// Reads the file at `path` and parses it as above on as many nodes as its header names: a
// header naming more than `maxNodes` is refused (at line 1) before anything is allocated.
ReadResult readMatrixFile(const std::string& path, std::int32_t maxNodes);

}  // namespace mvrcg
