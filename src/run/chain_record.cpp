/*
 * Holds a chain's last sample as shared matrix text or shared neighbour rows, and makes text from
 * the rows only when it is asked for.
 */
#include "run/chain_record.hpp"

#include "graph/graph_view.hpp"
#include "graph/sample_file.hpp"

namespace mvrcg {

LastSample::LastSample(std::string text)
    : text_(std::make_shared<const std::string>(std::move(text))) {}

LastSample::LastSample(NeighbourRows graph)
    : graph_(std::make_shared<const NeighbourRows>(std::move(graph))) {}

void LastSample::clear() {
  text_.reset();
  graph_.reset();
}

void LastSample::forEachLine(const std::function<void(std::string_view)>& take) const {
  if (graph_) {
    std::string line;
    // Clearing the buffer after each piece keeps it from growing to the whole matrix.
    appendMatrixText(GraphView(*graph_), line, [&](std::string& text) {
      take(text);
      text.clear();
    });
    return;
  }
  // A line end is never part of a longer UTF-8 character, so the lines are whole text.
  std::string_view rest = text_ ? std::string_view(*text_) : std::string_view();
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    // The line end stays with its line, and a last line without one is still handed over: "0 1\n1
    // 0" gives "0 1\n", then "1 0".
    const std::size_t length = end == std::string_view::npos ? rest.size() : end + 1;
    take(rest.substr(0, length));
    rest.remove_prefix(length);
  }
}

std::shared_ptr<const std::string> LastSample::text() const {
  if (graph_) return std::make_shared<const std::string>(matrixText(GraphView(*graph_)));
  // An empty string stands in for no sample, so operator== can dereference the result.
  return text_ ? text_ : std::make_shared<const std::string>();
}

}  // namespace mvrcg
