/*
 * Answers a command line with one of three reports on essential graphs: exact means over n nodes,
 * a list of the graphs, or the members of one class. The command description decides what the
 * reader accepts, and the fields it hands back choose the report. The first two work from n, the
 * threads and the bounds; the third starts from a matrix file instead and returns status 1 when it
 * cannot use that file.
 */
#include "tools/enumerate_run.hpp"

#include "common/program_messages.hpp"
#include "enumeration/equivalence_classes.hpp"
#include "enumeration/graph_index.hpp"
#include "graph/edge_list.hpp"
#include "graph/sample_reader.hpp"
#include "summary/exact_values.hpp"
#include "summary/report.hpp"
#include "tools/tool_arguments.hpp"

namespace mvrcg::tools {

namespace {

constexpr const char* LIST = "--list";

void printMeans(std::int32_t n, unsigned threads, const EdgeBounds& bounds, std::ostream& out) {
  const ExactValues values = enumeratedValues(n, threads, bounds);
  Table table{{"statistic", "total", "mean", "decimal"}, {}};
  for (std::size_t s = 0; s < STATISTIC_COUNT; ++s) {
    // One index s picks the statistic, its row name and its total, so the three orders have to
    // agree.
    const Fraction mean = exactMean(values, static_cast<Statistic>(s));
    // The fraction is exact, while the decimal is rounded to ten significant digits: 1/3 shows as
    // 0.3333333333.
    table.rows.push_back({statisticRow(s).name, std::to_string(values.totals[s]),
                          fractionText(mean), formatted(mean.value(), "%.10g")});
  }
  out << "nodes: " << n << "\n";
  if (bounds.any()) out << "bounds: " << boundsText(bounds) << "\n";
  out << "essential graphs: " << values.essentialGraphs << "\n" << alignedText(table);
}

void printList(std::int32_t n, unsigned threads, const EdgeBounds& bounds, std::ostream& out) {
  // All classes on n nodes are built first and the bounds only filter what is printed, so tight
  // bounds shorten the list but not the enumeration.
  const std::vector<enumeration::EquivalenceClass> classes =
      enumeration::equivalenceClasses(n, threads);
  for (const enumeration::EquivalenceClass& c : classes) {
    const GraphMatrix graph = enumeration::graphAt(n, c.essentialGraph);
    if (withinBounds(bounds, graphTally(GraphView(graph), n))) out << edgesOf(graph) << '\n';
  }
}

// The members of the class of the essential graph in the matrix file at `path`, after their
// number; status 1, with the reason on `err`, for a file that is no graph, a graph beyond the
// listing's bounds or one that is no essential graph.
int printMembers(const std::string& program, const std::string& path, std::ostream& out,
                 std::ostream& err) {
  const auto fail = [&](const std::string& message) {
    reportProblem(err, program, message);
    return 1;
  };
  const ReadResult read = readMatrixFile(path, enumeration::MAX_MEMBER_NODES);
  if (const auto* error = std::get_if<Problem>(&read))
    return fail("cannot list the members of a class: " + describe(*error));
  const GraphMatrix& graph = std::get<GraphMatrix>(read);
  if (const auto problem = enumeration::memberListingProblem(graph))
    return fail("cannot list the members of the class of " + path + ": " + problem->what);
  const std::optional<std::uint64_t> count = enumeration::classMemberCount(graph);
  // An empty count marks a graph that is no essential graph. Every refusal comes before the first
  // write to `out`, so a failed call leaves no partial report there.
  if (!count) return fail(path + " is not the essential graph of any MVR chain graph");
  out << "essential graph: " << edgesOf(graph) << "\n"
      << "members: " << *count << "\n";
  enumeration::forEachClassMember(
      graph, [&](const GraphMatrix& member) { out << edgesOf(member) << '\n'; });
  return 0;
}

}  // namespace

int runEnumerate(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const ToolCommand command{
      "mvrcg-enumerate",
      "Enumerates the essential graphs of all MVR chain graphs on n nodes from the definitions\n"
      "and prints their number and the exact uniform mean of every statistic of mvrcg-summary,\n"
      "over all of them or over those within the bounds given; with --members, lists the MVR\n"
      "chain graphs of one essential graph instead.",
      MAX_EXACT_NODES,
      {{LIST, "print every essential graph in one line instead, in the order of their indices"}},
      true,
      ToolCommand::Instead{
          "--members", "GRAPH",
          "print the MVR chain graphs whose essential graph is the graph of the matrix file\n"
          "GRAPH (as a sample file holds it) and their number, found from the definitions;\n"
          "for graphs of at most " +
              std::to_string(enumeration::MAX_MEMBER_EDGES) + " edges and " +
              std::to_string(enumeration::MAX_MEMBER_NODES) + " nodes"}};
  const auto parsed = readCommandLine(command, arguments, out, err);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  // The names bind by position to the fields of ToolArguments, `members` to its `instead`;
  // reordering the fields there changes what each name means here.
  const auto& [n, threads, flags, bounds, members] = std::get<ToolArguments>(parsed);
  // This has to come before the other reports: with --members no n was given, so n still holds its
  // default of 0.
  if (members) return printMembers(command.program, *members, out, err);
  if (flags.contains(LIST)) {
    printList(n, threads, bounds, out);
  } else {
    printMeans(n, threads, bounds, out);
  }
  out << std::flush;
  return 0;
}

}  // namespace mvrcg::tools
