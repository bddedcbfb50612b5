/*
 * Writes a graph as comma-separated text by visiting only its neighbours and filling in the zero
 * cells between them. Both the string form and saving go through the same appending routine,
 * saving by way of a string held whole.
 */
#include "graph/sample_file.hpp"

#include "graph/decimal_text.hpp"

namespace mvrcg {

void appendMatrixText(const GraphView& graph, std::string& text,
                      const std::function<void(std::string&)>& lineEnded) {
  const std::int32_t n = graph.nodes();
  const auto endLine = [&] {
    text += '\n';
    if (lineEnded) lineEnded(text);
  };
  for (std::int32_t k = 0; k < n; ++k) {
    if (k > 0) text += ',';
    text += 'V';
    appendDecimal(text, k);
  }
  endLine();
  for (std::int32_t a = 0; a < n; ++a) {
    // The zero cells up to each neighbour, then its code.
    std::int32_t b = 0;
    // Needs the neighbours in ascending order, as b only moves forward. With 4 nodes and one
    // neighbour 2 of code 1, the row becomes 0,0,1,0.
    const auto cellsUpTo = [&](std::int32_t end) {
      for (; b < end; ++b) text += b > 0 ? ",0" : "0";
    };
    forEachNeighbour(graph, a, 0, [&](std::int32_t neighbour, std::int32_t code) {
      cellsUpTo(neighbour);
      if (b > 0) text += ',';
      appendDecimal(text, code);
      ++b;
    });
    cellsUpTo(n);
    endLine();
  }
}

std::string matrixText(const GraphView& graph) {
  std::string text;
  text.reserve(static_cast<std::size_t>(matrixTextBytes(graph.nodes())));
  appendMatrixText(graph, text, {});
  return text;
}

std::optional<Problem> saveGraph(const GraphView& graph, const std::string& path) {
  return writeTextFile(path, matrixText(graph));
}

}  // namespace mvrcg
