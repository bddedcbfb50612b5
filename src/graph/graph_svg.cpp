#include "graph/graph_svg.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <numeric>

namespace mvrcg {

namespace {

constexpr double MIN_WIDTH = 360.0;
constexpr double CAPTION_HEIGHT = 26.0;
constexpr double LEGEND_ROW = 24.0;
// The circle of a small graph; larger ones get a larger circle, so that neighbours on it stay
// this many node radii apart.
constexpr double MIN_RADIUS = 146.0;
constexpr double NODE_SPACING = 5.2;
// Beyond this many edges, directed lines are drawn thin and see-through and the rarer kinds
// bold, so that crossings stay readable and the rarer kinds show.
constexpr std::int32_t MANY_EDGES = 40;
// The matrix view: its side at most, and the largest cell.
constexpr double MATRIX_SIDE = 720.0;
constexpr double MAX_CELL = 16.0;
constexpr double MATRIX_LABELS = 30.0;  // room for the node labels left of and above the cells

struct Kind {
  const char* name;
  const char* colour;
  const char* dash;  // a stroke-dasharray, or none
};
constexpr Kind DIRECTED = {"directed", "#0072B2", nullptr};
constexpr Kind UNDIRECTED = {"undirected", "#555555", nullptr};
constexpr Kind BIDIRECTED = {"bidirected", "#D55E00", "6 3"};
// The matrix cell of a directed edge at its head's row, "row <- column".
constexpr const char* DIRECTED_INTO_ROW = "#9CC9E8";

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

// The kind, tail and head of the edge of cell [a][b], a < b, which is not EDGE_NONE.
struct Edge {
  const Kind* kind;
  std::int32_t tail;
  std::int32_t head;
};

Edge edgeOfCell(std::int32_t code, std::int32_t a, std::int32_t b) {
  const bool directed = code == EDGE_TO || code == EDGE_FROM;
  const Kind* kind = directed ? &DIRECTED : code == EDGE_BIDIRECTED ? &BIDIRECTED : &UNDIRECTED;
  return code == EDGE_FROM ? Edge{kind, b, a} : Edge{kind, a, b};
}

// The edges of the graph, each pair a < b once, the directed ones first so that the rarer
// undirected and bidirected ones lie over them.
std::vector<Edge> edgesByKind(const GraphMatrix& graph) {
  std::vector<Edge> edges;
  for (std::int32_t a = 0; a < graph.nodes(); ++a)
    for (std::int32_t b = a + 1; b < graph.nodes(); ++b)
      if (graph[a][b] != EDGE_NONE) edges.push_back(edgeOfCell(graph[a][b], a, b));
  std::stable_sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
    const auto rank = [](const Kind* kind) {
      return kind == &DIRECTED ? 0 : kind == &UNDIRECTED ? 1 : 2;
    };
    return rank(x.kind) < rank(y.kind);
  });
  return edges;
}

std::int32_t countOf(const std::vector<Edge>& edges, const Kind& kind) {
  return static_cast<std::int32_t>(
      std::count_if(edges.begin(), edges.end(), [&](const Edge& e) { return e.kind == &kind; }));
}

// The edge in the one-line form of the edge list, for a tooltip.
std::string pairText(const Edge& edge) {
  const char* link = edge.kind == &DIRECTED ? "->" : edge.kind == &BIDIRECTED ? "<->" : "-";
  return std::to_string(edge.tail) + link + std::to_string(edge.head);
}

// How big nodes, their labels and arrowheads are drawn: two-digit labels get larger nodes.
struct Sizes {
  // The radius of the node's circle.
  double node;
  double font;
  double arrowLength;
  // Half the width of the head's base: it is laid off on both sides of the line.
  double arrowWidth;
};

Sizes sizesFor(std::int32_t n) {
  return n <= 10 ? Sizes{12.0, 12.0, 9.5, 4.3} : Sizes{13.5, 12.5, 9.5, 4.3};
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
                      const Kind& kind, const std::string& stroke) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double length = std::max(std::hypot(dx, dy), 1e-9);
  const double ux = dx / length;
  const double uy = dy / length;
  const double back = 0.8 * sizes.arrowLength;
  const Point start = headAtFrom ? Point{from.x + ux * back, from.y + uy * back} : from;
  const Point end = headAtTo ? Point{to.x - ux * back, to.y - uy * back} : to;
  std::string svg = "<line x1=\"" + number(start.x) + "\" y1=\"" + number(start.y) + "\" x2=\"" +
                    number(end.x) + "\" y2=\"" + number(end.y) + "\"" + stroke + "/>";
  if (headAtFrom) svg += arrowhead(from, -ux, -uy, sizes, kind);
  if (headAtTo) svg += arrowhead(to, ux, uy, sizes, kind);
  return svg;
}

std::string svgStart(double width, double height, std::int32_t n, const char* view,
                     const std::string& caption) {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"mvrcg-graph\" width=\"" +
                    number(width) + "\" height=\"" + number(height) + "\" viewBox=\"0 0 " +
                    number(width) + " " + number(height) +
                    "\" font-family=\"DejaVu Sans, Arial, sans-serif\" data-nodes=\"" +
                    std::to_string(n) + "\" data-view=\"" + view + "\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  if (!caption.empty())
    svg += "<text class=\"caption\" x=\"" + number(width / 2.0) +
           "\" y=\"18\" text-anchor=\"middle\" font-size=\"14\" font-weight=\"bold\">" +
           escapedMarkup(caption) + "</text>\n";
  return svg;
}

// One entry of a legend: a sample of the kind at (x, y), its text after it.
std::string legendEntry(const Kind& kind, const std::string& sample, double x, double y,
                        const std::string& label) {
  return "<g class=\"legend-edge " + std::string(kind.name) + "\">" + sample + "<text x=\"" +
         number(x) + "\" y=\"" + number(y + 4.0) + "\">" + label + "</text></g>\n";
}

// The three kinds side by side, each with its count, spread across the width with at least a
// small gap between one's text and the next one's sample.
std::string circleLegend(double top, double width, const std::vector<Edge>& edges) {
  constexpr double SAMPLE = 24.0;    // the sample line, and the space before its text
  constexpr double CHARACTER = 7.0;  // about the width of a character of the legend's font
  const Kind* kinds[] = {&DIRECTED, &UNDIRECTED, &BIDIRECTED};
  const bool heads[][2] = {{false, true}, {false, false}, {true, true}};
  std::vector<std::string> labels;
  double used = 0.0;
  for (const Kind* kind : kinds) {
    labels.push_back(std::string(kind->name) + " " + std::to_string(countOf(edges, *kind)));
    used += SAMPLE + 6.0 + CHARACTER * static_cast<double>(labels.back().size());
  }
  const double gap = std::max(12.0, (width - 20.0 - used) / 2.0);
  const Sizes sizes = {0.0, 0.0, 8.0, 3.6};
  const double y = top + LEGEND_ROW / 2.0;
  std::string svg = "<g class=\"legend\" font-size=\"12\">\n";
  double x = 10.0;
  for (std::size_t k = 0; k < std::size(kinds); ++k) {
    svg += legendEntry(*kinds[k],
                       edgeShape({x, y}, {x + SAMPLE, y}, heads[k][0], heads[k][1], sizes,
                                 *kinds[k], strokeOf(*kinds[k], 1.8)),
                       x + SAMPLE + 6.0, y, labels[k]);
    x += SAMPLE + 6.0 + CHARACTER * static_cast<double>(labels[k].size()) + gap;
  }
  return svg + "</g>\n";
}

std::string circleSvg(const GraphMatrix& graph, const std::string& caption) {
  const std::int32_t n = graph.nodes();
  const Sizes sizes = sizesFor(n);
  const double radius =
      n > 1 ? std::max(MIN_RADIUS, n * NODE_SPACING * sizes.node / (2.0 * std::numbers::pi)) : 0.0;
  const double box = 2.0 * (std::max(radius, MIN_RADIUS) + sizes.node + 11.0);
  const double width = std::max(MIN_WIDTH, box);
  const double top = caption.empty() ? 0.0 : CAPTION_HEIGHT;
  const double height = top + box + LEGEND_ROW + 6.0;
  const Point centre = {width / 2.0, top + box / 2.0};
  std::vector<Point> at;
  for (std::int32_t v = 0; v < n; ++v) {
    const double angle = 2.0 * std::numbers::pi * v / std::max(n, 1) - std::numbers::pi / 2.0;
    at.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }
  const std::vector<Edge> edges = edgesByKind(graph);
  const bool many = static_cast<std::int32_t>(edges.size()) > MANY_EDGES;

  std::string svg = svgStart(width, height, n, "circle", caption);
  if (n == 0)
    svg += "<text x=\"" + number(centre.x) + "\" y=\"" + number(centre.y) +
           "\" text-anchor=\"middle\" font-size=\"13\">no nodes</text>\n";

  // Edges first, so that the nodes lie over their ends; each edge runs between the rims.
  svg += "<g class=\"edges\">\n";
  for (const Edge& edge : edges) {
    const Point tail = at[edge.tail];
    const Point head = at[edge.head];
    const double dx = head.x - tail.x;
    const double dy = head.y - tail.y;
    const double length = std::max(std::hypot(dx, dy), 1e-9);
    const double rim = sizes.node + 1.0;
    const Point from = {tail.x + dx / length * rim, tail.y + dy / length * rim};
    const Point to = {head.x - dx / length * rim, head.y - dy / length * rim};
    // Among many edges the directed ones are thin and see-through, the rarer kinds bold.
    const bool faint = many && edge.kind == &DIRECTED;
    svg +=
        "<g class=\"edge " + std::string(edge.kind->name) + "\" data-a=\"" +
        std::to_string(edge.tail) + "\" data-b=\"" + std::to_string(edge.head) + "\"" +
        (faint ? " opacity=\"0.6\"" : "") + ">" +
        edgeShape(from, to, edge.kind == &BIDIRECTED, edge.kind != &UNDIRECTED, sizes, *edge.kind,
                  strokeOf(*edge.kind, faint  ? 1.0
                                       : many ? 2.0
                                              : 1.6)) +
        "</g>\n";
  }
  svg += "</g>\n<g class=\"nodes\" font-size=\"" + number(sizes.font) + "\">\n";
  for (std::int32_t v = 0; v < n; ++v)
    svg += "<g class=\"node\" data-node=\"" + std::to_string(v) + "\"><circle cx=\"" +
           number(at[v].x) + "\" cy=\"" + number(at[v].y) + "\" r=\"" + number(sizes.node) +
           "\" fill=\"#f4f4f4\" stroke=\"#222222\" stroke-width=\"1.2\"/><text x=\"" +
           number(at[v].x) + "\" y=\"" + number(at[v].y + 0.35 * sizes.font) +
           "\" text-anchor=\"middle\">" + std::to_string(v) + "</text></g>\n";
  svg += "</g>\n";
  svg += circleLegend(top + box, width, edges);
  return svg + "</svg>\n";
}

// The chain components in the order of matrixOrder, each with its nodes ascending.
std::vector<std::vector<std::int32_t>> orderedComponents(const GraphMatrix& graph) {
  const std::int32_t n = graph.nodes();
  // The chain components, by a union of the nodes of each undirected and bidirected edge.
  std::vector<std::int32_t> root(static_cast<std::size_t>(n));
  std::iota(root.begin(), root.end(), 0);
  const auto find = [&](std::int32_t v) {
    while (root[v] != v) v = root[v] = root[root[v]];
    return v;
  };
  for (std::int32_t a = 0; a < n; ++a)
    for (std::int32_t b = a + 1; b < n; ++b)
      if (graph[a][b] == EDGE_UNDIRECTED || graph[a][b] == EDGE_BIDIRECTED) {
        const std::int32_t x = find(a);
        const std::int32_t y = find(b);
        root[std::max(x, y)] = std::min(x, y);  // a component's root is its lowest node
      }
  // Components numbered by their lowest node, each with its nodes ascending.
  std::vector<std::int32_t> componentOf(static_cast<std::size_t>(n));
  std::vector<std::vector<std::int32_t>> members;
  std::vector<std::int32_t> indexOfRoot(static_cast<std::size_t>(n), -1);
  for (std::int32_t v = 0; v < n; ++v) {
    const std::int32_t r = find(v);
    if (indexOfRoot[r] < 0) {
      indexOfRoot[r] = static_cast<std::int32_t>(members.size());
      members.emplace_back();
    }
    componentOf[v] = indexOfRoot[r];
    members[componentOf[v]].push_back(v);
  }
  // Directed edges between components: into[c] of them still come from unplaced components.
  const std::size_t count = members.size();
  std::vector<std::vector<std::int32_t>> heads(count);
  std::vector<std::int32_t> into(count, 0);
  for (std::int32_t a = 0; a < n; ++a)
    for (std::int32_t b = a + 1; b < n; ++b)
      if (graph[a][b] == EDGE_TO || graph[a][b] == EDGE_FROM) {
        const Edge edge = edgeOfCell(graph[a][b], a, b);
        const std::int32_t from = componentOf[edge.tail];
        const std::int32_t to = componentOf[edge.head];
        if (from == to) continue;
        heads[from].push_back(to);
        ++into[to];
      }
  std::vector<std::vector<std::int32_t>> order;
  std::vector<bool> placed(count, false);
  for (std::size_t round = 0; round < count; ++round) {
    std::size_t next = count;
    for (std::size_t c = 0; c < count; ++c)
      if (!placed[c] && (next == count || into[c] < into[next])) next = c;
    placed[next] = true;
    order.push_back(std::move(members[next]));
    for (std::int32_t to : heads[next]) --into[to];
  }
  return order;
}

// The nodes of the components, one component after another.
std::vector<std::int32_t> nodesOf(const std::vector<std::vector<std::int32_t>>& components) {
  std::vector<std::int32_t> nodes;
  for (const auto& component : components)
    nodes.insert(nodes.end(), component.begin(), component.end());
  return nodes;
}

std::string square(double x, double y, double side, const char* fill,
                   const std::string& extra = "") {
  return "<rect" + extra + " x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" +
         number(side) + "\" height=\"" + number(side) + "\" fill=\"" + fill + "\"/>";
}

std::string matrixSvg(const GraphMatrix& graph, const std::string& caption) {
  const std::int32_t n = graph.nodes();
  const double cell = std::min(MAX_CELL, MATRIX_SIDE / n);
  const double side = cell * n;
  const double captionHeight = caption.empty() ? 0.0 : CAPTION_HEIGHT;
  const double left = 10.0 + MATRIX_LABELS;
  const double top = captionHeight + 6.0 + MATRIX_LABELS;
  const double width = std::max(MIN_WIDTH * 1.5, left + side + 12.0);
  const double legendTop = top + side + 10.0;
  const double height = legendTop + 3.0 * LEGEND_ROW;
  const std::vector<std::vector<std::int32_t>> components = orderedComponents(graph);
  const std::vector<std::int32_t> order = nodesOf(components);
  std::vector<std::int32_t> position(static_cast<std::size_t>(n));
  for (std::int32_t p = 0; p < n; ++p) position[order[p]] = p;
  const auto xOf = [&](std::int32_t node) { return left + cell * position[node]; };
  const auto yOf = [&](std::int32_t node) { return top + cell * position[node]; };

  std::string svg = svgStart(width, height, n, "matrix", caption);
  // Node labels at every row and column where they fit, at every k-th otherwise.
  const double font = std::min(11.0, std::max(cell - 1.0, 9.0));
  const auto every = static_cast<std::int32_t>(std::ceil((font + 1.0) / cell));
  svg += "<g class=\"labels\" font-size=\"" + number(font) + "\" fill=\"#444444\">\n";
  for (std::int32_t p = 0; p < n; p += every) {
    const double middle = cell * (p + 0.5) + 0.35 * font;
    const std::string label = std::to_string(order[p]);
    svg += "<text x=\"" + number(left - 3.0) + "\" y=\"" + number(top + middle) +
           "\" text-anchor=\"end\">" + label + "</text>";
    const double x = left + middle;
    svg += "<text x=\"" + number(x) + "\" y=\"" + number(top - 3.0) + "\" transform=\"rotate(-90 " +
           number(x) + " " + number(top - 3.0) + ")\">" + label + "</text>\n";
  }
  svg += "</g>\n<g class=\"diagonal\" fill=\"#e6e6e6\">";
  for (std::int32_t p = 0; p < n; ++p)
    svg += "<rect x=\"" + number(left + cell * p) + "\" y=\"" + number(top + cell * p) +
           "\" width=\"" + number(cell) + "\" height=\"" + number(cell) + "\"/>";
  svg += "</g>\n";

  const std::vector<Edge> edges = edgesByKind(graph);
  svg += "<g class=\"edges\" shape-rendering=\"crispEdges\">\n";
  for (const Edge& edge : edges) {
    const char* intoRow = edge.kind == &DIRECTED ? DIRECTED_INTO_ROW : edge.kind->colour;
    svg += "<g class=\"edge " + std::string(edge.kind->name) + "\" data-a=\"" +
           std::to_string(edge.tail) + "\" data-b=\"" + std::to_string(edge.head) + "\"><title>" +
           escapedMarkup(pairText(edge)) + "</title>" +
           square(xOf(edge.head), yOf(edge.tail), cell, edge.kind->colour, " class=\"cell\"") +
           square(xOf(edge.tail), yOf(edge.head), cell, intoRow, " class=\"cell\"") + "</g>\n";
  }
  svg += "</g>\n";

  // The chain components, which the order keeps together, as squares on the diagonal.
  svg += "<g class=\"components\" fill=\"none\" stroke=\"#222222\" stroke-width=\"1\">\n";
  std::int32_t first = 0;
  for (const auto& component : components) {
    const auto size = static_cast<double>(component.size());
    if (component.size() > 1)
      svg += "<rect class=\"component\" x=\"" + number(left + cell * first) + "\" y=\"" +
             number(top + cell * first) + "\" width=\"" + number(cell * size) + "\" height=\"" +
             number(cell * size) + "\"/>\n";
    first += static_cast<std::int32_t>(component.size());
  }
  svg += "</g>\n<rect x=\"" + number(left) + "\" y=\"" + number(top) + "\" width=\"" +
         number(side) + "\" height=\"" + number(side) +
         "\" fill=\"none\" stroke=\"#888888\" stroke-width=\"1\"/>\n";

  svg += "<g class=\"legend\" font-size=\"12\">\n";
  const double column = (width - 20.0) / 2.0;
  const struct {
    const Kind* kind;
    const char* fill;
    std::string label;
  } entries[] = {
      {&DIRECTED, DIRECTED.colour,
       "directed " + std::to_string(countOf(edges, DIRECTED)) + ": row \u2192 column"},
      {&DIRECTED, DIRECTED_INTO_ROW, "directed: row \u2190 column"},
      {&UNDIRECTED, UNDIRECTED.colour, "undirected " + std::to_string(countOf(edges, UNDIRECTED))},
      {&BIDIRECTED, BIDIRECTED.colour, "bidirected " + std::to_string(countOf(edges, BIDIRECTED))},
  };
  for (std::size_t k = 0; k < std::size(entries); ++k) {
    const double x = 10.0 + column * static_cast<double>(k % 2);
    const double y = legendTop + LEGEND_ROW * static_cast<double>(k / 2) + LEGEND_ROW / 2.0;
    svg += legendEntry(*entries[k].kind, square(x, y - 6.0, 12.0, entries[k].fill), x + 18.0, y,
                       entries[k].label);
  }
  svg += "<text x=\"10\" y=\"" + number(legendTop + 2.5 * LEGEND_ROW + 4.0) +
         "\" fill=\"#444444\">rows and columns: chain components (outlined), parents before "
         "children</text>\n";
  return svg + "</g>\n</svg>\n";
}

}  // namespace

std::vector<std::int32_t> matrixOrder(const GraphMatrix& graph) {
  return nodesOf(orderedComponents(graph));
}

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
  return graph.nodes() <= MAX_CIRCLE_NODES ? circleSvg(graph, caption) : matrixSvg(graph, caption);
}

}  // namespace mvrcg
