// mvrcg-convert: writes chosen samples of a run, kept in either layout, as per-sample matrix
// files, as DOT for Graphviz or as ggm's adjacency matrices for R.
#include <algorithm>
#include <charconv>
#include <csignal>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "common/option_table.hpp"
#include "common/program_messages.hpp"
#include "graph/graph_export.hpp"
#include "graph/sample_file.hpp"
#include "graph/text_file.hpp"
#include "run/layouts/layout_type.hpp"
#include "run/layouts/sample_layout.hpp"
#include "run/run_files.hpp"
#include "run/run_lock.hpp"
#include "run/run_record.hpp"

namespace mvrcg {
namespace {

constexpr const char* PROGRAM = "mvrcg-convert";

// What each sample becomes: the sample files' matrix text, DOT or ggm's matrix.
enum class SampleFormat { Matrix, Dot, Ggm };

// The command line after parsing. An empty chain or samples means no restriction, so a list that
// cannot be read must end as a problem and not as an empty value.
struct Request {
  std::string record;
  std::string prefix;
  std::optional<std::uint32_t> chain;
  // Inclusive pairs of first and last index, in the order typed. They may overlap, because they
  // are only asked whether they hold an index, so a sample named twice is still written once.
  std::optional<std::vector<std::pair<std::int64_t, std::int64_t>>> samples;
  SampleFormat format = SampleFormat::Matrix;
};

// True when the whole text is one number from 0 up. from_chars stops at the first foreign
// character, so "12x" fails on the end pointer, a number too large fails on the error code, and
// "-5" is read but fails on the sign. The value may have been changed even when the result is
// false.
bool readWhole(std::string_view text, std::int64_t& value) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() && value >= 0;
}

// Turns "0-99,250" into (0, 99) and (250, 250). One bad part rejects the entire list, and so does
// an empty part, as in "1,,2" or after a last comma.
std::optional<std::vector<std::pair<std::int64_t, std::int64_t>>> rangesOf(std::string_view text) {
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  for (;;) {
    // Without a comma find gives npos, and substr(0, npos) is then the whole remaining text, so
    // the last part needs no case of its own.
    const std::size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    const std::size_t dash = part.find('-');
    std::int64_t first = 0;
    std::int64_t last = 0;
    // A part that starts with a dash has nothing before it and fails here. In "1-2-3" the text
    // after the first dash is "2-3", which fails as the end of the range.
    if (!readWhole(part.substr(0, dash), first)) return std::nullopt;
    // A single index is stored as a range of length one. A range that runs backwards, such as 9-3,
    // is refused, while 3-3 is accepted.
    if (dash == std::string_view::npos)
      last = first;
    else if (!readWhole(part.substr(dash + 1), last) || last < first)
      return std::nullopt;
    ranges.emplace_back(first, last);
    if (comma == std::string_view::npos) return ranges;
    text = text.substr(comma + 1);
  }
}

// The converter's options in the order of --help.
const std::vector<OptionRow<Request>>& convertOptions() {
  // Built once, on the first call, and shared by the parser and the help text, so an option added
  // here appears in both.
  static const std::vector<OptionRow<Request>> rows = {
      numberOption<Request>(
          "--chain", "ID", NumberBounds::between(0, UINT32_MAX),
          "only chain ID (default: every chain of the record)",
          [](Request& r, std::int64_t id) { r.chain = static_cast<std::uint32_t>(id); },
          "a chain id"),
      textOption<Request>("--samples", "LIST",
                          "only these sample indices: ranges and single indices separated by\n"
                          "commas, such as 0-99,250 (default: all)",
                          [](Request& r, const std::string& list) -> std::optional<std::string> {
                            // The result is stored before it is tested. An unreadable list leaves
                            // the field empty, which elsewhere stands for all samples, so the
                            // problem has to be returned here.
                            r.samples = rangesOf(list);
                            if (!r.samples)
                              return takesNot("indices and ranges such as 0-99,250", list);
                            return std::nullopt;
                          }),
      textOption<Request>("--format", "FORMAT",
                          "matrix (the sample files' text, the default), dot (Graphviz: a -> b,\n"
                          "undirected edges without and bidirected ones with two arrowheads) or\n"
                          "ggm (the adjacency codes of R's ggm as CSV: 1 for a -> b, 10\n"
                          "undirected, 100 bidirected)",
                          [](Request& r, const std::string& name) -> std::optional<std::string> {
                            // Sets the same field as --dot. A name outside the three is returned
                            // as a problem and leaves the format as it was.
                            if (name == "matrix")
                              r.format = SampleFormat::Matrix;
                            else if (name == "dot")
                              r.format = SampleFormat::Dot;
                            else if (name == "ggm")
                              r.format = SampleFormat::Ggm;
                            else
                              return takesNot("matrix, dot or ggm", name);
                            return std::nullopt;
                          }),
      flagOption<Request>("--dot", "the same as --format dot",
                          [](Request& r) { r.format = SampleFormat::Dot; }),
      versionOption<Request>("show the version"),
      helpOption<Request>("show this text"),
  };
  return rows;
}

std::string usageText() {
  return "Usage: mvrcg-convert [--chain ID] [--samples LIST] [--format FORMAT] RECORD "
         "OUTPUT_PREFIX\n"
         "\n"
         "Writes the samples of the run of the run record RECORD, kept in any layout, as one file\n"
         "per sample whose names start with OUTPUT_PREFIX, as the default layout names them:\n"
         "the matrix text of the sample files, or with --format dot a Graphviz graph (.dot\n"
         "instead of .eNet), with --format ggm ggm's adjacency matrix (.ggm.csv). Only samples\n"
         "on disk by the record are read.\n"
         "\n"
         "Options:\n" +
         optionsHelp(convertOptions(), 18);
}

// Gives exactly one of four results: a full request, a call for help or the version, or a problem.
// Only a returned Request has its record and prefix filled in.
std::variant<Request, ShowHelp, ShowVersion, Problem> parse(
    const std::vector<std::string>& arguments) {
  Request request;
  std::vector<std::string> positional;
  OptionRules rules;
  rules.anywhere = true;
  rules.joinedValues = false;
  // The callback accepts every positional argument and only collects it. How many there are is
  // judged after all options have been read.
  const auto outcome =
      parseOptions(convertOptions(), rules, arguments, request,
                   [&](Request&, const std::string& argument) -> std::optional<std::string> {
                     positional.push_back(argument);
                     return std::nullopt;
                   });
  // Help and version are passed on before the positional arguments are counted, so --help works
  // without a record and a prefix.
  if (std::holds_alternative<ShowHelp>(outcome)) return ShowHelp{};
  if (std::holds_alternative<ShowVersion>(outcome)) return ShowVersion{};
  if (const auto* error = std::get_if<Problem>(&outcome)) return *error;
  if (positional.size() != 2)
    return Problem{ProblemKind::Argument, "", 0, "expected RECORD and OUTPUT_PREFIX"};
  request.record = positional[0];
  request.prefix = positional[1];
  return request;
}

// Without a list every index is chosen. Otherwise both ends of each range count, so 0-99 includes
// 99.
bool chosen(const Request& request, std::int64_t index) {
  if (!request.samples) return true;
  for (const auto& [first, last] : *request.samples)
    if (index >= first && index <= last) return true;
  return false;
}

// The signals that stop a conversion. They are held back while it writes, so that a write is
// never cut short and leaves its temporary file; one that arrived is seen between two files,
// and ends the program the signal's way once the lock is given back.
constexpr int STOP_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE};

// The set that main blocks at the start and releases at the end. sigemptyset has to come first, as
// a local sigset_t starts with undefined contents.
sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : STOP_SIGNALS) sigaddset(&set, signal);
  return set;
}

// sigpending reports signals that were raised while blocked, so this depends on main having
// blocked them. Looking does not consume the signal: it stays pending and takes effect when main
// unblocks it.
bool stopSignalPending() {
  sigset_t pending;
  sigpending(&pending);
  return std::any_of(std::begin(STOP_SIGNALS), std::end(STOP_SIGNALS),
                     [&](int signal) { return sigismember(&pending, signal) == 1; });
}

// Finishes all checks of the record and the request before it touches the output, then takes the
// lock, clears leftovers and writes sample by sample. Returns 0 when all chosen samples are
// written and 1 otherwise. Files written before a failure stay in place.
int convert(const Request& request, std::ostream& err) {
  const auto fail = [&](const std::string& message) {
    reportProblem(err, PROGRAM, message);
    return 1;
  };
  auto read = readRunRecord(request.record);
  if (const auto* why = std::get_if<Problem>(&read))
    return fail("cannot read the run record " + why->where + ": " + why->what);
  // A reference into the variant, not a copy, so the corrected save path below is also what the
  // sample readers get.
  RunRecord& record = std::get<RunRecord>(read);
  if (!layoutType(record.settings.layout).keepsGraphs)
    return fail("the run of " + request.record + " keeps no graphs (layout " +
                std::string(layoutName(record.settings.layout)) + "), only its statistics tables");
  // The files lie beside the record, wherever the converter is started.
  record.settings.savePath = savePathBesideRecord(record.settings.savePath, request.record);
  // Two sets of settings are in use from here on: the record's say where and in which layout the
  // samples are read, the copy says where they are written. The copy is always in the
  // one-file-per-sample layout, whatever layout the run used.
  RunSettings output = record.settings;
  output.savePath = request.prefix;
  output.layout = SampleLayout::Files;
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
  if (!found)
    return fail("the run of " + request.record + " has no chain " + std::to_string(*request.chain));
  // The sample files written are those of a run of the record's chains into the prefix: the
  // lock of those chains keeps a run that writes them, or another conversion, out meanwhile.
  auto lock = RunLock::take(output);
  if (const auto* why = std::get_if<Problem>(&lock)) return fail(describe(*why));
  // Done only under the lock: with another writer at work on the same chains and prefix, a file
  // that looks left over could be one it is still writing.
  removeLeftoversOfRun(output);
  for (const auto& chain : record.chains) {
    if (request.chain && *request.chain != chain.id) continue;
    // Names come from the output settings and samples from the record's. Swapping the two would
    // look for the samples under the output prefix.
    const SamplePathPattern names = samplePathPattern(output, chain.id);
    // The record's completed count is passed along, so that the reader keeps to the samples the
    // record vouches for.
    ChainSampleReader samples(record.settings, chain.id, chain.progress.samplesCompleted);
    for (;;) {
      // Asked before every read, also for samples that are not chosen, so a stop request is
      // noticed during a long stretch of skipped ones. By then the previous file is complete.
      if (stopSignalPending()) return 1;
      SampleRead sample = samples.next();
      // A read gives a problem, the end of the chain or a numbered graph. The first two are dealt
      // with here, so the std::get below cannot throw.
      if (const auto* error = std::get_if<Problem>(&sample)) return fail(describe(*error));
      if (std::holds_alternative<EndOfSamples>(sample)) break;
      const NumberedGraph& numbered = std::get<NumberedGraph>(sample);
      const GraphMatrix& graph = numbered.graph;
      // The sample has already been read at this point. A short list therefore saves writing, not
      // reading.
      if (!chosen(request, numbered.index)) continue;
      std::string path = names.path(static_cast<std::int32_t>(numbered.index));
      // Cuts off the sample file's suffix so that another ending can take its place: X.eNet
      // becomes X.dot or X.ggm.csv. The matrix format keeps the full name.
      const std::string stem = path.substr(0, path.size() - names.suffix.size());
      const bool matrix = request.format == SampleFormat::Matrix;
      const bool dot = request.format == SampleFormat::Dot;
      if (!matrix) path = stem + (dot ? ".dot" : ".ggm.csv");
      const std::string text = matrix ? matrixText(graph) : dot ? dotText(graph) : ggmText(graph);
      if (const auto error = writeTextFile(path, text)) return fail(describe(*error));
    }
  }
  return 0;
}

// Help and version go to the output stream with status 0. A usage problem goes to the error
// stream, followed by the full usage text, and leaves the output stream empty.
int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const auto parsed = parse(arguments);
  if (std::holds_alternative<ShowHelp>(parsed)) {
    out << usageText();
    return 0;
  }
  if (const auto* error = std::get_if<Problem>(&parsed)) {
    reportProblem(err, PROGRAM, error->what);
    err << usageText();
    return USAGE_ERROR_STATUS;
  }
  if (std::holds_alternative<ShowVersion>(parsed)) {
    out << versionLine(PROGRAM) << "\n";
    return 0;
  }
  return convert(std::get<Request>(parsed), err);
}

}  // namespace
}  // namespace mvrcg

int main(int argc, char** argv) {
  const sigset_t stops = mvrcg::stopSignals();
  // Comes before any other work, so that no stop signal can end the program between taking the
  // lock and giving it back.
  sigprocmask(SIG_BLOCK, &stops, nullptr);
  const int status =
      mvrcg::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  // The output is flushed while the signals are still blocked, because a signal that ends the
  // program on release would discard what is buffered. The return below is reached when no such
  // signal was waiting.
  std::cout.flush();
  // A signal held back now ends the program as it would have.
  sigprocmask(SIG_UNBLOCK, &stops, nullptr);
  return status;
}
