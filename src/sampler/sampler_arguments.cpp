/*
 * Turns the command line into one variant that says what to do next: start a fresh run, resume a
 * recorded one, show the help or the version, or report what is wrong. One option table drives
 * both the parsing and the option list of the help text, so the two cannot disagree. Parsing fills
 * a SamplerOptions, and whether that ends up holding a record to resume decides the path. A
 * resumed run passes on just the record's name and the display choices, while a fresh one has its
 * settings completed from the positional arguments.
 */
#include "sampler/sampler_arguments.hpp"

#include <optional>
#include <string>

namespace mvrcg {

namespace {

// What the sampler's options set: a run's settings and display, or the record of a run to resume.
struct SamplerOptions {
  RunSettings settings;
  RunDisplay display;
  // Having a value is what selects resuming in parseCommandLine; `settings` is then left unused.
  std::optional<std::string> resumeRecord;
};

// The sampler's options in the order of --help: the run's, then what it shows and the requests.
const std::vector<OptionRow<SamplerOptions>>& samplerOptions() {
  using Row = OptionRow<SamplerOptions>;
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for parsing and help alike.
  static const std::vector<Row> table = [] {
    std::vector<Row> rows;
    // The run's rows act on a RunSettings; each is redirected to the `settings` member so that it
    // fits in this table.
    for (const auto& row : runOptions()) rows.push_back(within(row, &SamplerOptions::settings));
    rows.insert(
        rows.end(),
        {
            flagOption<SamplerOptions>(
                "--progress",
                "draw the live progress on standard error even when it is not a\n"
                "terminal (--no-progress: never; by default: on a terminal only)",
                [](SamplerOptions& o) { o.display.progress = ProgressDisplay::Shown; }),
            flagOption<SamplerOptions>(
                "--no-progress", "",
                [](SamplerOptions& o) { o.display.progress = ProgressDisplay::Hidden; }),
            flagOption<SamplerOptions>(
                "--quiet",
                "print only the seed, ratio and time lines on standard output\n"
                "(no banner, announcement or line per 100 samples); warnings and\n"
                "errors stay",
                [](SamplerOptions& o) { o.display.quiet = true; }),
            textOption<SamplerOptions>(
                "--resume", "RECORD",
                "continue the stopped or killed run of the run record RECORD\n"
                "from its last sample on disk, to the files an uninterrupted run\n"
                "would have written (run it from the same working folder)",
                [](SamplerOptions& o, const std::string& record) -> std::optional<std::string> {
                  // A returned text is the complaint about the value, nullopt accepts it.
                  if (record.empty()) return "needs a run record, not an empty name";
                  o.resumeRecord = record;
                  return std::nullopt;
                }),
            versionOption<SamplerOptions>("show the version"),
            helpOption<SamplerOptions>("show this text"),
        });
    return rows;
  }();
  return table;
}

// The options that --resume leaves to the run record but for these.
bool onlyDisplayOptions(const std::vector<std::string>& given) {
  // "--resume" has to pass too, as it is among the given names itself. A new display option must
  // be added here as well as to the table, or it is refused beside --resume.
  for (const std::string& name : given)
    if (name != "--progress" && name != "--no-progress" && name != "--quiet" && name != "--resume")
      return false;
  return true;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  SamplerOptions options;
  const auto outcome = parseOptions(samplerOptions(), OptionRules{}, arguments, options);
  if (std::holds_alternative<ShowHelp>(outcome)) return ShowHelp{};
  if (std::holds_alternative<ShowVersion>(outcome)) return ShowVersion{};
  if (const auto* error = std::get_if<Problem>(&outcome)) return *error;
  const auto& parsed = std::get<ParsedOptions>(outcome);
  // Settings given beside --resume would be dropped without a word, so they are refused: "--resume
  // r.run.json --chains 4" is a Problem, while "--quiet --resume r.run.json" gives a ResumeRun
  // with `quiet` set.
  if (options.resumeRecord) {
    if (!onlyDisplayOptions(parsed.given) || !parsed.positional.empty())
      return Problem{ProblemKind::Argument, "", 0,
                     "--resume takes no other arguments than --progress, --no-progress or "
                     "--quiet: the run record holds them"};
    return ResumeRun{*options.resumeRecord, options.display};
  }
  // `options.settings` is moved from here; after this only `options.display` may be read.
  RunArguments run = completeRunSettings(std::move(options.settings), parsed);
  if (auto* settings = std::get_if<RunSettings>(&run))
    return FreshRun{std::move(*settings), options.display};
  if (auto* error = std::get_if<Problem>(&run)) return std::move(*error);
  return WrongArgumentCount{};
}

// The synopsis is written by hand and only the lists of names are filled in, so a new table row
// shows up under "Options:" by itself but in the usage lines only when added here.
std::string helpText() {
  return "Usage: mvrcg-sampler [--seed N] [--chains K] [--chain-id J] [--[no-]progress]\n"
         "                     [--quiet] [--layout " +
         layoutUsageNames() +
         "] [--statistics]\n"
         "                     [--generator " +
         generatorUsageNames() +
         "] [--target-ess N] [--start RECORD]\n"
         "                     [--kernel " +
         kernelUsageNames() +
         "]\n"
         "                     [--max-edges M] [--max-degree D] [--max-directed K]\n"
         "                     [--max-undirected K] [--max-bidirected K]\n"
         "                     n_vars n_itsBetweenSamples n_samples savePath\n"
         "       mvrcg-sampler [--[no-]progress] [--quiet] --resume RECORD\n"
         "\n"
         "Samples essential graphs of MVR chain graphs on n_vars nodes by a Markov chain that\n"
         "starts from the empty graph, and writes the current graph every n_itsBetweenSamples\n"
         "transitions, n_samples times, to files whose names start with savePath (a prefix:\n"
         "end it with '/' to name a folder, which must exist). Beside them go a summary per\n"
         "chain and a run record (.run.json) with the seeds and file names of the run.\n"
         "\n"
         "Options:\n" +
         optionsHelp(samplerOptions(), 16) +
         "\n"
         "SIGINT (Ctrl-C) or SIGTERM stops the run after the transition in progress; the run\n"
         "record then holds everything --resume needs.\n";
}

}  // namespace mvrcg
