#include "graph/sample_file.hpp"

#include <charconv>

namespace mvrcg {

namespace {

void appendInt(std::string& text, std::int32_t value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.append(digits, end);
}

}  // namespace

std::string matrixText(const GraphView& graph) {
  const std::int32_t n = nodeCount;
  std::string text;
  text.reserve(static_cast<std::size_t>(n) * (3 * static_cast<std::size_t>(n) + 8));
  for (std::int32_t k = 0; k < n; ++k) {
    if (k > 0) text += ',';
    text += 'V';
    appendInt(text, k);
  }
  text += '\n';
  for (std::int32_t a = 0; a < n; ++a) {
    // The zero cells up to each neighbour, then its code.
    std::int32_t b = 0;
    const auto cellsUpTo = [&](std::int32_t end) {
      for (; b < end; ++b) text += b > 0 ? ",0" : "0";
    };
    forEachNeighbour(graph, a, 0, [&](std::int32_t neighbour, std::int32_t code) {
      cellsUpTo(neighbour);
      if (b > 0) text += ',';
      appendInt(text, code);
      ++b;
    });
    cellsUpTo(n);
    text += '\n';
  }
  return text;
}

std::optional<FileError> saveGraph(const GraphView& graph, const std::string& path) {
  return writeTextFile(path, matrixText(graph));
}

}  // namespace mvrcg
