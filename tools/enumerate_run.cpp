/*
 * Reads the command line, enumerates the equivalence classes on n nodes, and prints either a table
 * of exact means or one line per essential graph. readCommandLine comes first and may already have
 * answered, in which case its status is returned and nothing is enumerated. Otherwise the `--list`
 * flag picks the printer, and both printers honour the same bounds.
 */
#include "tools/enumerate_run.hpp"

#include "enumeration/equivalence_classes.hpp"
#include "enumeration/graph_index.hpp"
#include "graph/edge_list.hpp"
#include "summary/exact_values.hpp"
#include "summary/report.hpp"
#include "tools/tool_arguments.hpp"

namespace mvrcg::tools {

namespace {

// Declares the flag in the command and looks it up in the parsed flags, so both always agree.
constexpr const char* LIST = "--list";

void printMeans(std::int32_t n, unsigned threads, const EdgeBounds& bounds, std::ostream& out) {
  const ExactValues values = enumeratedValues(n, threads, bounds);
  Table table{{"statistic", "total", "mean", "decimal"}, {}};
  // `s` indexes the names and the totals and is also cast to Statistic, so all three must keep the
  // same order.
  for (std::size_t s = 0; s < STATISTIC_COUNT; ++s) {
    const Fraction mean = exactMean(values, static_cast<Statistic>(s));
    table.rows.push_back({STATISTIC_NAMES[s], std::to_string(values.totals[s]), fractionText(mean),
                          formatted(mean.value(), "%.10g")});
  }
  out << "nodes: " << n << "\n";
  if (bounds.any()) out << "bounds: " << boundsText(bounds) << "\n";
  out << "essential graphs: " << values.essentialGraphs << "\n" << alignedText(table);
}

// The bounds are applied to each finished class, so they shorten the output but not the
// enumeration.
void printList(std::int32_t n, unsigned threads, const EdgeBounds& bounds, std::ostream& out) {
  const std::vector<enumeration::EquivalenceClass> classes =
      enumeration::equivalenceClasses(n, threads);
  for (const enumeration::EquivalenceClass& c : classes) {
    const GraphMatrix graph = enumeration::graphAt(n, c.essentialGraph);
    if (withinBounds(bounds, graphTally(GraphView(graph), n))) out << edgesOf(graph) << '\n';
  }
}

}  // namespace

int runEnumerate(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const ToolCommand command{
      "mvrcg-enumerate",
      "Enumerates the essential graphs of all MVR chain graphs on n nodes from the definitions\n"
      "and prints their number and the exact uniform mean of every statistic of mvrcg-summary,\n"
      "over all of them or over those within the bounds given.",
      MAX_EXACT_NODES,
      {{LIST, "print every essential graph in one line instead, in the order of their indices"}},
      true};
  const auto parsed = readCommandLine(command, arguments, out, err);
  // An int means the command line was already answered: help, version or an error.
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const auto& [n, threads, flags, bounds] = std::get<ToolArguments>(parsed);
  if (flags.contains(LIST)) {
    printList(n, threads, bounds, out);
  } else {
    printMeans(n, threads, bounds, out);
  }
  out << std::flush;
  return 0;
}

}  // namespace mvrcg::tools
