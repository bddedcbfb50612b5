// mvrcg-convert: writes chosen samples of a run, kept in either layout, as per-sample matrix
// files or as DOT for Graphviz.
#include <charconv>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "graph/sample_file.hpp"
#include "graph/text_file.hpp"
#include "run/run_files.hpp"
#include "run/run_record.hpp"
#include "run/sample_layout.hpp"

namespace mvrcg {
namespace {

constexpr const char* PROGRAM = "mvrcg-convert";

constexpr const char* USAGE =
    "Usage: mvrcg-convert [--chain ID] [--samples LIST] [--dot] RECORD OUTPUT_PREFIX\n"
    "\n"
    "Writes the samples of the run of the run record RECORD, kept in any layout, as one file\n"
    "per sample whose names start with OUTPUT_PREFIX, as the default layout names them:\n"
    "the matrix text of the sample files, or with --dot a Graphviz graph (.dot instead of\n"
    ".eNet). Only samples on disk by the record are read.\n"
    "\n"
    "Options:\n"
    "  --chain ID      only chain ID (default: every chain of the record)\n"
    "  --samples LIST  only these sample indices: ranges and single indices separated by\n"
    "                  commas, such as 0-99,250 (default: all)\n"
    "  --dot           write DOT instead of the matrix text\n"
    "  --version       show the version\n"
    "  --help          show this text\n";

struct Request {
  std::string record;
  std::string prefix;
  std::optional<std::uint32_t> chain;
  std::optional<std::vector<std::pair<std::int64_t, std::int64_t>>> samples;
  bool dot = false;
};

struct Usage {
  std::string problem;  // empty for --help
};
struct Version {};

bool readWhole(std::string_view text, std::int64_t& value) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() && value >= 0;
}

std::optional<std::vector<std::pair<std::int64_t, std::int64_t>>> rangesOf(std::string_view text) {
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    const std::size_t dash = part.find('-');
    std::int64_t first = 0;
    std::int64_t last = 0;
    if (!readWhole(part.substr(0, dash), first)) return std::nullopt;
    if (dash == std::string_view::npos) last = first;
    else if (!readWhole(part.substr(dash + 1), last) || last < first) return std::nullopt;
    ranges.emplace_back(first, last);
    if (comma == std::string_view::npos) return ranges;
    text = text.substr(comma + 1);
  }
}

std::variant<Request, Usage, Version> parse(const std::vector<std::string>& arguments) {
  Request request;
  std::vector<std::string> positional;
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    const std::string& argument = arguments[k];
    if (argument == "--help") return Usage{};
    if (argument == "--version") return Version{};
    if (argument == "--dot") {
      request.dot = true;
    } else if (argument == "--chain" || argument == "--samples") {
      if (k + 1 >= arguments.size()) return Usage{argument + " needs a value"};
      const std::string& value = arguments[++k];
      std::int64_t id = 0;
      if (argument == "--chain") {
        if (!readWhole(value, id) || id > UINT32_MAX) return Usage{"--chain takes a chain id, not '" + value + "'"};
        request.chain = static_cast<std::uint32_t>(id);
      } else {
        request.samples = rangesOf(value);
        if (!request.samples) return Usage{"--samples takes indices and ranges such as 0-99,250, not '" + value + "'"};
      }
    } else if (argument.rfind("--", 0) == 0) {
      return Usage{"unknown option '" + argument + "'"};
    } else {
      positional.push_back(argument);
    }
  }
  if (positional.size() != 2) return Usage{"expected RECORD and OUTPUT_PREFIX"};
  request.record = positional[0];
  request.prefix = positional[1];
  return request;
}

bool chosen(const Request& request, std::int64_t index) {
  if (!request.samples) return true;
  for (const auto& [first, last] : *request.samples)
    if (index >= first && index <= last) return true;
  return false;
}

// The graph for Graphviz: every node, then each edge once, undirected and bidirected edges
// drawn without and with both arrowheads.
std::string dotText(const GraphMatrix& graph) {
  std::string text = "digraph sample {\n";
  const std::int32_t n = graph.nodes();
  for (std::int32_t a = 0; a < n; ++a) text += "  " + std::to_string(a) + ";\n";
  for (std::int32_t a = 0; a < n; ++a)
    for (std::int32_t b = a + 1; b < n; ++b) {
      const std::int32_t cell = graph[a][b];
      if (cell == EDGE_NONE) continue;
      const std::int32_t from = cell == EDGE_FROM ? b : a;
      const std::int32_t to = cell == EDGE_FROM ? a : b;
      text += "  " + std::to_string(from) + " -> " + std::to_string(to) +
              (cell == EDGE_UNDIRECTED    ? " [dir=none]"
               : cell == EDGE_BIDIRECTED ? " [dir=both]"
                                         : "") +
              ";\n";
    }
  return text + "}\n";
}

int convert(const Request& request, std::ostream& err) {
  const auto fail = [&](const std::string& message) {
    err << PROGRAM << ": " << message << std::endl;
    return 1;
  };
  auto read = readRunRecord(request.record);
  if (const auto* why = std::get_if<FileError>(&read))
    return fail("cannot read the run record " + why->path + ": " + why->message);
  const RunRecord& record = std::get<RunRecord>(read);
  RunSettings output = record.settings;
  output.savePath = request.prefix;
  bool found = false;
  for (const auto& chain : record.chains) {
    if (request.chain && *request.chain != chain.id) continue;
    found = true;
    // Asked for before anything is written: a range beyond the samples on disk is a mistake.
    const std::int64_t count = chain.progress.samplesCompleted;
    if (request.samples)
      for (const auto& [first, last] : *request.samples)
        if (last >= count)
          return fail("--samples asks for sample " + std::to_string(last) + ", but chain " +
                      std::to_string(chain.id) + " of " + request.record +
                      (count == 0 ? std::string(" has no sample on disk")
                                  : " has samples 0 to " + std::to_string(count - 1) + " on disk"));
  }
  if (!found) return fail("the run of " + request.record + " has no chain " + std::to_string(*request.chain));
  for (const auto& chain : record.chains) {
    if (request.chain && *request.chain != chain.id) continue;
    const SamplePathPattern names = samplePathPattern(output, chain.id);
    ChainSampleReader samples(record.settings, chain.id, chain.progress.samplesCompleted);
    for (;;) {
      SampleRead sample = samples.next();
      if (const auto* error = std::get_if<FileError>(&sample)) return fail(describe(*error));
      if (std::holds_alternative<EndOfSamples>(sample)) break;
      const auto& [index, graph] = std::get<NumberedGraph>(sample);
      if (!chosen(request, index)) continue;
      std::string path = names.path(static_cast<std::int32_t>(index));
      if (request.dot) path = path.substr(0, path.size() - names.suffix.size()) + ".dot";
      if (const auto error = writeTextFile(path, request.dot ? dotText(graph) : matrixText(graph)))
        return fail(describe(*error));
    }
  }
  return 0;
}

int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const auto parsed = parse(arguments);
  if (const auto* usage = std::get_if<Usage>(&parsed)) {
    if (usage->problem.empty()) {
      out << USAGE;
      return 0;
    }
    err << PROGRAM << ": " << usage->problem << "\n" << USAGE;
    return 2;
  }
  if (std::holds_alternative<Version>(parsed)) {
    out << PROGRAM << " " << MVRCG_VERSION << "\n";
    return 0;
  }
  return convert(std::get<Request>(parsed), err);
}

}  // namespace
}  // namespace mvrcg

int main(int argc, char** argv) {
  return mvrcg::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
