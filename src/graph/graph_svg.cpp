/*
 * Draws a graph as one SVG text: the nodes on a circle, their edges as straight lines, an optional
 * caption above and a legend of the edge kinds below. The node count fixes the sizes first, then
 * the positions, from which edges and node circles are placed. The legend goes through the same
 * edge drawing as the graph, so both show a kind alike. SVG paints in document order, so the order
 * in which pieces are appended decides what covers what.
 */
#include "graph/graph_svg.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace mvrcg {

namespace {

// Lengths are in the units of the viewBox. Caption, circle box and legend are stacked, so the
// picture is 370 high without a caption and 396 with one.
constexpr double WIDTH = 360.0;
constexpr double CAPTION_HEIGHT = 26.0;
constexpr double CIRCLE_BOX = 340.0;  // the square that holds the circle of nodes
constexpr double LEGEND_HEIGHT = 30.0;
constexpr double MARGIN = 24.0;  // between the circle and the box, room for the nodes

// The name goes unescaped into class attributes and the legend's text, so it must stay a plain
// word without markup characters.
struct Kind {
  const char* name;
  const char* colour;
  const char* dash;  // a stroke-dasharray, or none
};
constexpr Kind DIRECTED = {"directed", "#0072B2", nullptr};
constexpr Kind UNDIRECTED = {"undirected", "#555555", nullptr};
constexpr Kind BIDIRECTED = {"bidirected", "#D55E00", "6 3"};

// One decimal for every coordinate and length, which keeps the text short; snprintf cuts off
// whatever would not fit the buffer.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// As in SVG, y grows downwards.
struct Point {
  double x;
  double y;
};

// How big nodes and arrowheads are drawn for this many nodes on a circle of this radius: as
// large as the spacing of neighbours on the circle allows, within readable bounds.
struct Sizes {
  // The radius of the node's circle.
  double node;
  double font;
  double arrowLength;
  // Half the width of the head's base: it is laid off on both sides of the line.
  double arrowWidth;
};

Sizes sizesFor(std::int32_t n, double radius) {
  // The chord between neighbours on the circle; a graph with fewer than two nodes has none and
  // takes the diameter, which also avoids dividing by zero.
  const double spacing = n > 1 ? 2.0 * radius * std::sin(std::numbers::pi / n) : 2.0 * radius;
  // With radius 146, 10 nodes are about 90 apart and reach the upper bound 13; 40 nodes are about
  // 22.9 apart and get about 9.2; 100 nodes fall to the lower bound 4.
  const double node = std::clamp(0.4 * spacing, 4.0, 13.0);
  const double arrow = std::clamp(0.9 * node, 6.0, 10.0);
  return {node, std::clamp(0.95 * node, 6.0, 12.0), arrow, 0.45 * arrow};
}

std::string strokeOf(const Kind& kind, double width) {
  std::string stroke =
      " stroke=\"" + std::string(kind.colour) + "\" stroke-width=\"" + number(width) + "\"";
  if (kind.dash) stroke += " stroke-dasharray=\"" + std::string(kind.dash) + "\"";
  return stroke;
}

// An arrowhead with its tip at `tip`, pointing along the unit vector (ux, uy).
std::string arrowhead(Point tip, double ux, double uy, const Sizes& sizes, const Kind& kind) {
  const Point base = {tip.x - ux * sizes.arrowLength, tip.y - uy * sizes.arrowLength};
  // The unit vector turned by a right angle and scaled, giving the step from the middle of the
  // base to either corner.
  const double px = -uy * sizes.arrowWidth;
  const double py = ux * sizes.arrowWidth;
  return "<polygon class=\"arrowhead\" points=\"" + number(tip.x) + "," + number(tip.y) + " " +
         number(base.x + px) + "," + number(base.y + py) + " " + number(base.x - px) + "," +
         number(base.y - py) + "\" fill=\"" + kind.colour + "\"/>";
}

// A line from `from` to `to` with arrowheads where asked; the line stops short of a head, so
// that its end does not show past the tip.
std::string edgeShape(Point from, Point to, bool headAtFrom, bool headAtTo, const Sizes& sizes,
                      const Kind& kind, double width) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  // The lower bound keeps the division defined when both points coincide.
  const double length = std::max(std::hypot(dx, dy), 1e-9);
  const double ux = dx / length;
  const double uy = dy / length;
  // Less than the full head length, so the line still reaches into the head and no gap opens: a
  // head 10 long has its base 10 behind the tip, while the line ends 8 behind it.
  const double back = 0.8 * sizes.arrowLength;
  const Point start = headAtFrom ? Point{from.x + ux * back, from.y + uy * back} : from;
  const Point end = headAtTo ? Point{to.x - ux * back, to.y - uy * back} : to;
  std::string svg = "<line x1=\"" + number(start.x) + "\" y1=\"" + number(start.y) + "\" x2=\"" +
                    number(end.x) + "\" y2=\"" + number(end.y) + "\"" + strokeOf(kind, width) +
                    "/>";
  if (headAtFrom) svg += arrowhead(from, -ux, -uy, sizes, kind);
  if (headAtTo) svg += arrowhead(to, ux, uy, sizes, kind);
  return svg;
}

std::string legend(double top, const Sizes& sizes) {
  std::string svg = "<g class=\"legend\" font-size=\"12\">\n";
  const Kind* kinds[] = {&DIRECTED, &UNDIRECTED, &BIDIRECTED};
  const bool heads[][2] = {{false, true}, {false, false}, {true, true}};
  // The heads have a fixed size here, so the legend looks the same however small the graph's own
  // arrows become.
  const Sizes legendSizes = {sizes.node, sizes.font, 8.0, 3.6};
  for (std::size_t k = 0; k < std::size(kinds); ++k) {
    const double x = 14.0 + 116.0 * static_cast<double>(k);
    const double y = top + LEGEND_HEIGHT / 2.0;
    svg += "<g class=\"legend-edge " + std::string(kinds[k]->name) + "\">" +
           edgeShape({x, y}, {x + 34.0, y}, heads[k][0], heads[k][1], legendSizes, *kinds[k], 1.8) +
           "<text x=\"" + number(x + 40.0) + "\" y=\"" + number(y + 4.0) + "\">" + kinds[k]->name +
           "</text></g>\n";
  }
  return svg + "</g>\n";
}

}  // namespace

// Works in a single pass over the input, so the ampersands it writes are not escaped again: a<b&c
// becomes a&lt;b&amp;c. Quotes are replaced too, which lets the result stand inside an attribute
// value.
std::string escapedMarkup(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string graphSvg(const GraphMatrix& graph, const std::string& caption) {
  const std::int32_t n = graph.nodes();
  const double top = caption.empty() ? 0.0 : CAPTION_HEIGHT;
  const double height = top + CIRCLE_BOX + LEGEND_HEIGHT;
  const Point centre = {WIDTH / 2.0, top + CIRCLE_BOX / 2.0};
  // A single node sits in the centre. The sizes still come from the full radius, since a radius of
  // 0 would shrink that node to the lower bound.
  const double radius = n > 1 ? CIRCLE_BOX / 2.0 - MARGIN : 0.0;
  const Sizes sizes = sizesFor(n, CIRCLE_BOX / 2.0 - MARGIN);
  std::vector<Point> at;
  for (std::int32_t v = 0; v < n; ++v) {
    // The quarter turn back puts node 0 at the top, and the numbers run clockwise because y grows
    // downwards: of four nodes, node 1 is at the right and node 2 at the bottom.
    const double angle = 2.0 * std::numbers::pi * v / std::max(n, 1) - std::numbers::pi / 2.0;
    at.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"mvrcg-graph\" width=\"" +
                    number(WIDTH) + "\" height=\"" + number(height) + "\" viewBox=\"0 0 " +
                    number(WIDTH) + " " + number(height) +
                    "\" font-family=\"DejaVu Sans, Arial, sans-serif\" data-nodes=\"" +
                    std::to_string(n) + "\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  if (!caption.empty())
    svg += "<text class=\"caption\" x=\"" + number(WIDTH / 2.0) +
           "\" y=\"18\" text-anchor=\"middle\" font-size=\"14\" font-weight=\"bold\">" +
           escapedMarkup(caption) + "</text>\n";
  if (n == 0)
    svg += "<text x=\"" + number(centre.x) + "\" y=\"" + number(centre.y) +
           "\" text-anchor=\"middle\" font-size=\"13\">no nodes</text>\n";

  // Edges first, so that the nodes lie over their ends; each edge runs between the rims.
  svg += "<g class=\"edges\">\n";
  for (std::int32_t a = 0; a < n; ++a)
    for (std::int32_t b = a + 1; b < n; ++b) {
      const std::int32_t code = graph.at(a, b);
      if (code == EDGE_NONE) continue;
      const bool directed = code == EDGE_TO || code == EDGE_FROM;
      const Kind& kind = directed ? DIRECTED : code == EDGE_BIDIRECTED ? BIDIRECTED : UNDIRECTED;
      // Code -1 swaps the ends, so a directed edge runs from tail to head: -1 at [1][4] gives
      // data-a 4 and data-b 1. For the other kinds the tail is just the smaller number.
      const std::int32_t tail = code == EDGE_FROM ? b : a;
      const std::int32_t head = code == EDGE_FROM ? a : b;
      const double dx = at[head].x - at[tail].x;
      const double dy = at[head].y - at[tail].y;
      const double length = std::max(std::hypot(dx, dy), 1e-9);
      // One unit beyond the radius, which clears the circle's outline (half of its 1.2 stroke lies
      // outside), so the nodes painted later do not cover the arrow tips.
      const double rim = sizes.node + 1.0;
      const Point from = {at[tail].x + dx / length * rim, at[tail].y + dy / length * rim};
      const Point to = {at[head].x - dx / length * rim, at[head].y - dy / length * rim};
      svg +=
          "<g class=\"edge " + std::string(kind.name) + "\" data-a=\"" + std::to_string(tail) +
          "\" data-b=\"" + std::to_string(head) + "\">" +
          edgeShape(from, to, code == EDGE_BIDIRECTED, code != EDGE_UNDIRECTED, sizes, kind, 1.6) +
          "</g>\n";
    }
  svg += "</g>\n<g class=\"nodes\" font-size=\"" + number(sizes.font) + "\">\n";
  // The label's y is its baseline, so it is lowered by about a third of the font size to look
  // centred: 4.2 for a font of 12.
  for (std::int32_t v = 0; v < n; ++v)
    svg += "<g class=\"node\" data-node=\"" + std::to_string(v) + "\"><circle cx=\"" +
           number(at[v].x) + "\" cy=\"" + number(at[v].y) + "\" r=\"" + number(sizes.node) +
           "\" fill=\"#f4f4f4\" stroke=\"#222222\" stroke-width=\"1.2\"/><text x=\"" +
           number(at[v].x) + "\" y=\"" + number(at[v].y + 0.35 * sizes.font) +
           "\" text-anchor=\"middle\">" + std::to_string(v) + "</text></g>\n";
  svg += "</g>\n";
  svg += legend(top + CIRCLE_BOX, sizes);
  return svg + "</svg>\n";
}

}  // namespace mvrcg
