#pragma once

#include <string>

#include "graph/graph_matrix.hpp"

namespace mvrcg {

// A self-contained SVG drawing of a graph (no scripts, styles or fonts from outside): its nodes
// 0 .. n-1 on a circle, clockwise from the top, each edge a straight line between two nodes with
// an arrowhead at the head of a directed edge, at both ends of a bidirected one (dashed) and at
// neither of an undirected one, a legend of the three kinds below, and `caption`, where given,
// above, on the graph's own node count.
//
// Every edge is a group of class "edge" and of its kind ("edge directed", "edge undirected",
// "edge bidirected") with data-a and data-b for its nodes (data-a the tail of a directed edge);
// its arrowheads are polygons of class "arrowhead". Every node is a group of class "node" with
// data-node. The legend's samples are of class "legend-edge", never "edge", so that the
// picture's edges can be counted by their class. Ids are not used, so that several drawings can
// share one page.
std::string graphSvg(const GraphMatrix& graph, const std::string& caption = "");

// `text` with &, <, >, " and ' written as character references, for SVG and HTML text and
// attribute values.
std::string escapedMarkup(const std::string& text);

}  // namespace mvrcg
