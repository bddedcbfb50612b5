#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graph/graph_matrix.hpp"

namespace mvrcg {

// Up to this many nodes a graph is drawn on a circle; beyond, the lines of its edges would
// hide one another and it is drawn as its adjacency matrix.
inline constexpr std::int32_t MAX_CIRCLE_NODES = 30;

// A self-contained SVG drawing of a graph (no scripts, styles or fonts from outside), sized to
// its node count, with `caption`, where given, above. The root element has class
// "mvrcg-graph", data-nodes and data-view ("circle" or "matrix").
//
// Up to MAX_CIRCLE_NODES nodes, the circle view: nodes 0 .. n-1 on a circle, clockwise from the
// top, on a canvas that grows with n so that nodes and labels keep their size; each edge a
// straight line between two nodes, with an arrowhead at the head of a directed edge (blue), at
// both ends of a bidirected one (orange, dashed) and at neither of an undirected one (grey); a
// legend of the three kinds with their counts below. Beyond, the matrix view: a cell per
// ordered pair of nodes, in the order of matrixOrder, coloured by the edge of the pair (row ->
// column, row <- column, undirected, bidirected), each edge's pair named in a tooltip, the
// chain components outlined on the diagonal, and the legend below.
//
// Every edge is a group of class "edge" and of its kind ("edge directed", "edge undirected",
// "edge bidirected") with data-a and data-b for its nodes (data-a the tail of a directed edge);
// in the circle view its arrowheads are polygons of class "arrowhead", in the matrix view its
// two cells rects of class "cell". Every node of the circle view is a group of class "node"
// with data-node. The legend's samples are of class "legend-edge", never "edge", so that the
// picture's edges can be counted by their class. Ids are not used, so that several drawings can
// share one page.
std::string graphSvg(const GraphMatrix& graph, const std::string& caption = "");

// The nodes in the order of the matrix view: the chain components (nodes joined by undirected
// and bidirected edges) one after another, each component's nodes ascending, and a component
// after every component with a directed edge into it, so that every directed edge of a chain
// graph runs from an earlier node to a later one; among components free to come next, the one
// with the lowest node first. Directed cycles (not in chain graphs) are broken at the component
// with the fewest directed edges into it from those not yet placed.
std::vector<std::int32_t> matrixOrder(const GraphMatrix& graph);

// `text` with &, <, >, " and ' written as character references, for SVG and HTML text and
// attribute values.
std::string escapedMarkup(const std::string& text);

}  // namespace mvrcg
