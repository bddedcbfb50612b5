/*
 * Parses matrix text into a graph, or reports the first fault it meets with its line number. A
 * file is read whole, cut into lines that are views into that text, and checked from the outside
 * in: line ends, header, number of lines, then row by row. Each cell is checked against the cells
 * already stored and only then stored itself, so rows must be taken in order from 0. The views are
 * valid only while the text lives; messages copy what they quote.
 */
#include "graph/sample_reader.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "graph/whole_file.hpp"

namespace mvrcg {

namespace {

// Built by appending: GCC 12 misreads "literal" + std::to_string(...) as an overlapping copy.
std::string cellName(std::int32_t a, std::int32_t b) {
  std::string name = "[";
  name += std::to_string(a);
  name += "][";
  name += std::to_string(b);
  return name += "]";
}

// A piece of the file as it can be shown in a message: unprintable bytes escaped, and cut short
// when long, as a damaged file may hold anything.
std::string quoted(std::string_view text) {
  constexpr std::size_t LONGEST = 24;
  std::string shown = "'";
  for (std::size_t k = 0; k < text.size() && k < LONGEST; ++k) {
    const auto byte = static_cast<unsigned char>(text[k]);
    // The backslash is escaped as well, as \x5c, so that an escape in a message cannot be mistaken
    // for those same characters in the file.
    if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
      shown += static_cast<char>(byte);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      shown += escape;
    }
  }
  return shown + (text.size() > LONGEST ? "...'" : "'");
}

std::string counted(std::size_t count, const char* thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// Splits at each comma and keeps empty fields: "0,,1" gives three, and an empty line gives one
// empty field, not none. When no comma is left, substr takes the whole rest as the last field.
std::vector<std::string_view> fieldsOf(std::string_view line) {
  std::vector<std::string_view> fields;
  while (true) {
    const auto comma = line.find(',');
    fields.push_back(line.substr(0, comma));
    if (comma == std::string_view::npos) return fields;
    line.remove_prefix(comma + 1);
  }
}

// An edge code spelled exactly as the matrix text writes it: no blanks, signs or leading zeros.
std::optional<std::int32_t> edgeCodeOf(std::string_view text) {
  static constexpr std::pair<std::string_view, std::int32_t> SPELLINGS[] = {{"0", EDGE_NONE},
                                                                            {"1", EDGE_TO},
                                                                            {"-1", EDGE_FROM},
                                                                            {"2", EDGE_UNDIRECTED},
                                                                            {"3", EDGE_BIDIRECTED}};
  for (const auto& [spelling, code] : SPELLINGS)
    if (text == spelling) return code;
  return std::nullopt;
}

// The header's problem, if any. An empty line names no nodes.
std::optional<std::string> headerProblem(std::string_view header, std::int32_t nodes) {
  // fieldsOf would give one empty name for an empty header, so that case is set apart.
  const std::vector<std::string_view> names =
      header.empty() ? std::vector<std::string_view>{} : fieldsOf(header);
  // Names are compared before they are counted, so a missing name shows where it is: V0,V2 for
  // three nodes fails at entry 2, not with a count of 2.
  for (std::size_t k = 0; k < names.size(); ++k) {
    std::string expected = "V";
    expected += std::to_string(k);
    if (names[k] != expected)
      return "header entry " + std::to_string(k + 1) + " is " + quoted(names[k]) + ", expected '" +
             expected + "'";
  }
  if (names.size() != static_cast<std::size_t>(nodes))
    return "header names " + counted(names.size(), "node") + ", expected " +
           counted(static_cast<std::size_t>(nodes), "node");
  return std::nullopt;
}

// The lines of `text`, each without its line end; an error for a last line that has none.
std::variant<std::vector<std::string_view>, std::size_t> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    // The size_t result is the number, counted from 1, of the unended line: after two whole lines
    // it is 3.
    if (end == std::string_view::npos) return lines.size() + 1;
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Reads row a from `line` into the graph, checking each cell against the rows before it.
std::optional<std::string> readRow(GraphMatrix& graph, std::int32_t a, std::string_view line) {
  const std::int32_t nodes = graph.nodes();
  const std::vector<std::string_view> cells = fieldsOf(line);
  if (cells.size() != static_cast<std::size_t>(nodes))
    return "row " + std::to_string(a) + " has " + counted(cells.size(), "cell") + ", expected " +
           counted(static_cast<std::size_t>(nodes), "cell");
  for (std::int32_t b = 0; b < nodes; ++b) {
    const std::string_view text = cells[static_cast<std::size_t>(b)];
    const std::optional<std::int32_t> code = edgeCodeOf(text);
    if (!code)
      return "cell " + cellName(a, b) + " is " + quoted(text) +
             ", not an edge code (-1, 0, 1, 2 or 3)";
    // The check must come before the store, and cells below the diagonal rely on row b, which was
    // stored in full earlier.
    if (auto problem = cellCodeProblem(graph, a, b, *code)) return problem->what;
    graph.at(a, b) = *code;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Problem> cellCodeProblem(const GraphMatrix& graph, std::int32_t a, std::int32_t b,
                                       std::int64_t code) {
  // The problem carries no path or line; readRow takes only its text, and parseMatrixText adds
  // both.
  const auto problem = [](std::string what) { return Problem{ProblemKind::Data, "", 0, what}; };
  // The codes fill the range from -1 to 3 without a gap, so two comparisons are enough to refuse
  // any other value.
  if (code < EDGE_FROM || code > EDGE_BIDIRECTED)
    return problem("cell " + cellName(a, b) + " is " + std::to_string(code) +
                   ", not an edge code (-1, 0, 1, 2 or 3)");
  if (a == b && code != EDGE_NONE)
    return problem("diagonal cell " + cellName(a, a) + " is " + std::to_string(code) +
                   ", expected 0");
  // Above the diagonal the partner cell has not been read yet, so a pair is checked once, when its
  // second cell arrives.
  if (b < a && code != partnerCode(graph.at(b, a)))
    return problem("cell " + cellName(a, b) + " is " + std::to_string(code) + " but cell " +
                   cellName(b, a) + " is " + std::to_string(graph.at(b, a)) + ", so it must be " +
                   std::to_string(partnerCode(graph.at(b, a))));
  return std::nullopt;
}

ReadResult parseMatrixText(std::string_view text, const std::string& path, std::int32_t nodes) {
  const auto fail = [&](std::size_t line, std::string message) {
    return Problem{ProblemKind::Read, path, line, std::move(message)};
  };
  const auto split = linesOf(text);
  if (const auto* unended = std::get_if<std::size_t>(&split))
    return fail(*unended, "the file ends inside this line, before its line end (cut short?)");
  const auto& lines = std::get<std::vector<std::string_view>>(split);
  if (lines.empty()) return fail(1, "the file is empty, expected a header line");
  if (const auto problem = headerProblem(lines[0], nodes)) return fail(1, *problem);

  // The line count is checked before the graph is allocated, so a cut-short file of a huge
  // node count fails without the allocation.
  const std::size_t expected = static_cast<std::size_t>(nodes) + 1;
  if (lines.size() < expected)
    return fail(lines.size(), "the file ends after " + counted(lines.size() - 1, "row") +
                                  ", expected " + counted(expected - 1, "row") + " (cut short?)");
  if (lines.size() > expected)
    return fail(expected + 1, "text after the last row, expected " + counted(expected - 1, "row"));

  GraphMatrix graph(nodes);
  for (std::int32_t a = 0; a < nodes; ++a)
    if (const auto problem = readRow(graph, a, lines[static_cast<std::size_t>(a) + 1]))
      return fail(static_cast<std::size_t>(a) + 2, *problem);
  return graph;
}

ReadResult readSampleFile(const std::string& path, std::int32_t nodes) {
  auto text = readWholeFile(path);
  if (auto* unreadable = std::get_if<Problem>(&text)) return std::move(*unreadable);
  return parseMatrixText(std::get<std::string>(text), path, nodes);
}

ReadResult readMatrixFile(const std::string& path, std::int32_t maxNodes) {
  auto text = readWholeFile(path);
  if (auto* unreadable = std::get_if<Problem>(&text)) return std::move(*unreadable);
  const std::string& content = std::get<std::string>(text);
  const std::string_view header = std::string_view(content).substr(0, content.find('\n'));
  // A header of k commas names k + 1 nodes: V0,V1,V2 has two and gives 3. The names themselves are
  // left to parseMatrixText.
  const auto names = header.empty() ? 0 : std::count(header.begin(), header.end(), ',') + 1;
  // Compared in the wide type of std::count, before the cast to 32 bits below, which then cannot
  // overflow.
  if (names > maxNodes)
    return Problem{ProblemKind::Read, path, 1,
                   "the header names " + std::to_string(names) + " nodes, more than the " +
                       std::to_string(maxNodes) + " that are read here"};
  return parseMatrixText(content, path, static_cast<std::int32_t>(names));
}

}  // namespace mvrcg
