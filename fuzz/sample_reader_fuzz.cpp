// The strict reader of sample files: any text is a graph that keeps the matrix invariants or an
// error inside the text, never a crash. The first byte picks the node count.
#include <algorithm>

#include "fuzz_input.hpp"
#include "graph/sample_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mvrcg;
  if (size == 0) return 0;
  const std::int32_t nodes = data[0] % 17;
  const std::string_view text = fuzz::textOf(data + 1, size - 1);
  const Result<GraphMatrix> read = parseMatrixText(text, "fuzz.eNet", nodes);
  if (const auto* error = std::get_if<Problem>(&read)) {
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    fuzz::require(error->line >= 1 && error->line <= lines + 1 && !describe(*error).empty());
    return 0;
  }
  const GraphMatrix& graph = std::get<GraphMatrix>(read);
  fuzz::require(graph.nodes() == nodes);
  for (std::int32_t a = 0; a < nodes; ++a) {
    fuzz::require(graph.at(a, a) == EDGE_NONE);
    for (std::int32_t b = 0; b < nodes; ++b)
      fuzz::require(graph.at(b, a) == partnerCode(graph.at(a, b)));
  }
  return 0;
}
