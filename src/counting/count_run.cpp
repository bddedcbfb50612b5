/*
 * Runs the mvrcg-count command from its arguments to its exit status. The option table fills a
 * CountOptions, modeProblem settles whether the options make one command, and runCount then goes
 * to one of four ends: the whole count, the number of levels, one level written to a file, or the
 * estimate from such files. The whole count and the combination share printEstimate, so both give
 * the same report. The seed has to be settled before a ladder is made, since the ladder and the
 * seeds of its levels are drawn from it.
 */
#include "counting/count_run.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <variant>

#include "chain/chain_seed.hpp"
#include "common/option_table.hpp"
#include "common/program_messages.hpp"
#include "counting/chain_graph_count.hpp"
#include "counting/count_estimate.hpp"
#include "counting/count_ladder.hpp"
#include "counting/level_file.hpp"
#include "graph/graph_matrix.hpp"
#include "graph/text_file.hpp"
#include "run/run_arguments.hpp"
#include "summary/exact_values.hpp"

namespace mvrcg {

namespace {

constexpr const char* PROGRAM = "mvrcg-count";

// The generator and kernel names are put in by functions; the options themselves are spelled out
// here and have to be kept in step with countOptions by hand.
std::string usage() {
  return "Usage: mvrcg-count [--seed S] [--threads T] [--rel-error R] [--share NAME]\n"
         "                   [--generator " +
         generatorUsageNames() + "] [--kernel " + kernelUsageNames() +
         "] [--quiet]\n"
         "                   [--max-edges M] [--max-degree D] [--max-directed K]\n"
         "                   [--max-undirected K] [--max-bidirected K]\n"
         "                   [--levels | --level K --output FILE] n\n"
         "       mvrcg-count --combine FILE...\n";
}

const char* const DESCRIPTION =
    "\n"
    "Estimates the number of essential graphs of MVR chain graphs on n nodes (those within the\n"
    "bounds given, or all of them) by a product of ratios of nested sets down to a set whose size\n"
    "is known exactly, each ratio estimated by the uniform chain on the larger set; or, with\n"
    "--share, the share of them that has a property. Prints the seed, the estimate, its standard\n"
    "error, a 95 % interval, the levels used and the time; for n up to 6 also the exact value,\n"
    "and for a count of all of them the number of MVR chain graphs and the share that are\n"
    "essential graphs. Each level is reported on standard error as it finishes.\n"
    "\n"
    "The levels can also run as tasks of their own, on several machines: with --seed, --levels\n"
    "prints the number of levels, --level K runs level K alone and writes its result to a\n"
    "file, and --combine makes the estimate from the files of all levels, as one process with\n"
    "the same options makes it.\n"
    "\n"
    "Options:\n";

// What the command line sets: the settings, and the seed and display choices that runCount
// settles before it counts.
struct CountOptions {
  CountSettings settings;
  // Kept apart from settings.seed so that modeProblem can tell a seed that was given from none at
  // all; runCount resolves it into the settings afterwards.
  std::optional<std::uint32_t> seed;
  bool quiet = false;
  std::vector<std::string> arguments;  // n, or with --combine the level files
  bool levelsOnly = false;
  // Counted from 1, as the user writes it; runOneLevel subtracts 1 where it indexes the ladder.
  std::optional<std::size_t> level;
  std::optional<std::string> output;
  bool combine = false;
};

// With the default format 1234567 becomes 1.23457e+06: six significant digits, with an exponent
// once the value needs more than six places before the point.
std::string number(double value, const char* format = "%.6g") {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The table is built on the first call and shared by later ones, so parsing and the help text in
// runCount work from the same rows. A row written for an inner struct is lifted by within, one
// member at a time, until it applies to CountOptions.
const std::vector<OptionRow<CountOptions>>& countOptions() {
  using Row = OptionRow<CountOptions>;
  static const std::vector<Row> table = [] {
    std::vector<Row> rows = {
        within(seedOption("S",
                          "seed the levels' chains (0 to 4294967295): the same seed and\n"
                          "the same T give the same estimate; without it a fresh seed is\n"
                          "drawn (the operating system's entropy, the clock and the\n"
                          "process id); either is printed"),
               &CountOptions::seed),
        numberOption<CountOptions>(
            "--threads", "T", NumberBounds::between(1, 1024),
            "chains per level, one thread each (1 to 1024; default: every\n"
            "core)",
            [](CountOptions& o, std::int64_t v) { o.settings.threads = static_cast<unsigned>(v); }),
        textOption<CountOptions>(
            "--rel-error", "R",
            "the relative standard error aimed at (0.001 to below 1;\n"
            "default 0.01), split evenly over the levels; each level runs\n"
            "until its share is reached",
            [](CountOptions& o, const std::string& value) -> std::optional<std::string> {
              char* end = nullptr;
              const double r = std::strtod(value.c_str(), &end);
              // The range is tested as a negation so that "nan", which strtod reads as a number,
              // is refused as well: each comparison with it is false. The test of *end refuses
              // trailing text such as 0.01x.
              if (value.empty() || *end != '\0' || !(r >= MIN_RELATIVE_ERROR && r < 1.0))
                return takesNot(
                           "a number of at least " + number(MIN_RELATIVE_ERROR) + " and below 1",
                           value) +
                       " (the transitions grow as 1 / R^2)";
              o.settings.relativeError = r;
              return std::nullopt;
            }),
        within(within(generatorOption("draw from G as mvrcg-sampler does: ", "\nor "),
                      &CountSettings::generator),
               &CountOptions::settings),
        within(within(kernelOption(), &CountSettings::kernel), &CountOptions::settings),
        textOption<CountOptions>(
            "--share", "NAME",
            "the share of the graphs with no bidirected edge\n"
            "(no_bidirected), or with undirected edges only\n"
            "(undirected_only), instead of a count",
            [](CountOptions& o, const std::string& name) -> std::optional<std::string> {
              // This takes the statistic's names as well as the share's own, though the message
              // for a wrong name offers only the latter.
              const auto share = shareNamed(name);
              if (!share) return takesNot(shareNames(), name);
              o.settings.share = *share;
              return std::nullopt;
            }),
    };
    // Each bound option acts on an EdgeBounds, so it is lifted twice: first to CountSettings, then
    // to CountOptions.
    for (const auto& bound : boundOptions())
      rows.push_back(within(within(bound, &CountSettings::bounds), &CountOptions::settings));
    rows.insert(
        rows.end(),
        {
            flagOption<CountOptions>(
                "--levels",
                "print the number of levels of the count alone (with --seed),\n"
                "for the tasks of --level",
                [](CountOptions& o) { o.levelsOnly = true; }),
            numberOption<CountOptions>(
                "--level", "K", NumberBounds::atLeast(1),
                "run level K alone (from 1, with --seed and --output) and\n"
                "write its result to the file of --output",
                [](CountOptions& o, std::int64_t v) { o.level = static_cast<std::size_t>(v); }),
            textOption<CountOptions>(
                "--output", "FILE", "the file of the result of --level K",
                [](CountOptions& o, const std::string& path) -> std::optional<std::string> {
                  // The path is only kept here; runOneLevel tests it before it starts any work.
                  o.output = path;
                  return std::nullopt;
                }),
            flagOption<CountOptions>("--combine",
                                     "the estimate from the level files given instead of n, one\n"
                                     "for each level of one count, as one process makes it",
                                     [](CountOptions& o) { o.combine = true; }),
            flagOption<CountOptions>("--quiet",
                                     "leave out the line per finished level on standard error",
                                     [](CountOptions& o) { o.quiet = true; }),
            versionOption<CountOptions>("show the version"),
            helpOption<CountOptions>("show this text"),
        });
    return rows;
  }();
  return table;
}

// n (or with --combine the level files): the arguments that are not options, wherever they
// stand, read once every option is.
std::optional<std::string> keepArgument(CountOptions& options, const std::string& argument) {
  // Nothing is refused at this point: whether one argument or several are right depends on
  // --combine, which may still follow them on the command line.
  options.arguments.push_back(argument);
  return std::nullopt;
}

// Takes exactly one argument as n. With two or more it names the second one, so "5 6" complains of
// 6 rather than of 5.
std::optional<Problem> readNodes(CountOptions& options) {
  const auto wrong = [](std::string what) { return problemOf(ProblemKind::Argument, what); };
  if (options.arguments.empty()) return wrong("missing n");
  if (options.arguments.size() > 1)
    return wrong("unexpected argument '" + options.arguments[1] + "'");
  const std::string& argument = options.arguments[0];
  // The upper limit also makes the cast to 32 bits below lossless.
  const auto n = wholeNumberIn(argument, NumberBounds::between(0, MAX_COUNT_NODES));
  if (!n)
    return wrong("n must be a whole number from 0 to " + std::to_string(MAX_COUNT_NODES) +
                 ", got '" + argument + "'");
  options.settings.n = static_cast<std::int32_t>(*n);
  return std::nullopt;
}

// Why the options do not make one command: the modes of the level tasks apart from the count's.
std::optional<Problem> modeProblem(CountOptions& options, const CountOptions& defaults) {
  const auto wrong = [](std::string what) { return problemOf(ProblemKind::Argument, what); };
  if (options.combine) {
    // The settings are compared with the defaults as a whole, so a field added to CountSettings is
    // covered here without a test of its own.
    if (options.seed || options.levelsOnly || options.level || options.output ||
        !(options.settings == defaults.settings))
      return wrong(
          "--combine takes the count's settings from its files, and no other option but "
          "--quiet");
    if (options.arguments.empty()) return wrong("--combine needs the level files");
    return std::nullopt;
  }
  if (options.levelsOnly && (options.level || options.output))
    return wrong("--levels takes neither --level nor --output");
  // Without a common seed each task would draw a fresh one, and with it another pilot run, perhaps
  // another ladder, and other seeds for the levels. Files made that way would not belong to one
  // count.
  if ((options.levelsOnly || options.level) && !options.seed)
    return wrong(std::string(options.levelsOnly ? "--levels" : "--level") +
                 " needs --seed: every task of a count must draw the same levels");
  // The two options go together: the test is true when exactly one of them is given, and the
  // message asks for the other.
  if (options.level.has_value() != options.output.has_value())
    return wrong(options.level ? "--level needs --output FILE" : "--output needs --level K");
  // Read last, so that options that do not fit together are reported before a missing or wrong n.
  return readNodes(options);
}

std::string setName(const EdgeBounds& bounds) { return bounds.any() ? boundsText(bounds) : "all"; }

// The estimate and what is known beside it, after the seed's line.
void printEstimate(const CountSettings& settings, const CountEstimate& estimate, double seconds,
                   std::ostream& out) {
  // Decides which lines appear: the exact base and the number of chain graphs are facts about a
  // count, while a share has its name printed instead.
  const bool share = settings.share != Share::None;
  out << "nodes: " << settings.n << "\n";
  out << "set: " << setName(settings.bounds) << "\n";
  if (share) out << "share: " << shareName(settings.share) << "\n";
  const char* format = "%.6g";
  out << "estimate: " << number(estimate.estimate, format) << "\n";
  // The error of the logarithm is the relative error of the estimate, so 0.0141 is shown as 1.41
  // %.
  out << "standard error: " << number(estimate.standardError, "%.3g") << " ("
      << number(100 * estimate.logStandardError, "%.3g") << " %)\n";
  out << "95 % interval: " << number(estimate.low, format) << " to "
      << number(estimate.high, format) << "\n";
  // The exact value is printed only where exactValues has one for this n and these bounds;
  // otherwise the line is left out.
  if (const auto exact = exactValues(settings.n, settings.bounds)) {
    if (!share) {
      out << "exact: " << exact->essentialGraphs << "\n";
    } else {
      // Only two shares can reach this choice, as Share::None has been dealt with above. A further
      // share would need its own statistic here, in agreement with its row in SHARES.
      const Statistic statistic = settings.share == Share::NoBidirected
                                      ? STAT_NO_BIDIRECTED
                                      : STAT_NO_DIRECTED_NO_BIDIRECTED;
      out << "exact: " << fractionText(exactMean(*exact, statistic)) << " = "
          << number(exactMean(*exact, statistic).value()) << "\n";
    }
  }
  if (!share && !settings.bounds.any()) {
    const std::string chainGraphs = chainGraphCount(settings.n);
    out << "MVR chain graphs: " << chainGraphs << "\n";
    out << "essential graphs per MVR chain graph: "
        << number(estimate.estimate / std::stod(chainGraphs), "%.6g") << "\n";
  }
  // Names the set whose size is baseSize, by the same rule as combineLevels: the inner set of the
  // last level, or the bounds themselves when the ladder has no level.
  if (!share)
    out << "exact base: "
        << setName(estimate.levels.empty() ? settings.bounds : estimate.levels.back().inner) << ": "
        << estimate.baseSize << " graphs\n";
  out << "levels: " << estimate.levels.size() << "\n";
  out << "  ratio        se           ess        transitions  set -> subset\n";
  for (const LevelRatio& level : estimate.levels) {
    char line[160];
    // The numbers have fixed columns and go through the buffer; the set names vary in length and
    // are streamed after it, so they cannot be cut off. The cast to long long matches %lld
    // whatever type std::int64_t is on the platform.
    std::snprintf(line, sizeof line, "  %-12.6g %-12.3g %-10.0f %-12lld ", level.ratio,
                  level.standardError, level.effectiveSampleSize,
                  static_cast<long long>(level.transitions));
    out << line << setName(level.outer) << " -> " << setName(level.inner) << "\n";
  }
  out << "transitions: " << estimate.transitions << "\n";
  out << "threads: " << settings.threads << "\n";
  out << "generator: " << generatorName(settings.generator) << "\n";
  out << "kernel: " << kernelName(settings.kernel) << "\n";
  out << "time: " << number(seconds, "%.3g") << " s\n" << std::flush;
}

// The steady clock is used because the system clock may be set forward or back during a long run.
double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// --level K: the level alone, its result written to the file of --output.
int runOneLevel(const CountSettings& settings, std::size_t level, const std::string& path,
                std::ostream& out, std::ostream& err) {
  // Tested before the ladder and the level are run, so that a path that cannot be written is
  // reported at once and not after a long computation.
  if (const auto problem = outputPathProblem(path)) {
    reportProblem(err, PROGRAM, describe(*problem));
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  // Each task makes the whole ladder anew. The same settings and seed give the same sets, which is
  // what lets tasks run apart without exchanging anything.
  const std::vector<EdgeBounds> ladder = countLadder(settings);
  const std::size_t levels = ladder.size() - 1;
  // The option table has already ensured a level of at least 1, but the upper limit is known only
  // once the ladder is made. A ladder of a single set has no level, so any K is refused then.
  if (level > levels) {
    reportProblem(err, PROGRAM,
                  "--level " + std::to_string(level) + ": the count has " + std::to_string(levels) +
                      " level" + (levels == 1 ? "" : "s"));
    return USAGE_ERROR_STATUS;
  }
  // Level 3 runs from ladder[2] to ladder[3] with the settings of index 2, just as estimateCount
  // does when its i is 2. This shift must stay the same in both places, or the level would draw
  // from another seed than in a single process.
  LevelResult result{settings, level, levels,
                     runLevel(settings.n, ladder[level - 1], ladder[level],
                              levelSettings(settings, level - 1, levels))};
  // The time covers the making of the ladder as well as the level, and is what --combine adds up.
  result.seconds = secondsSince(start);
  if (const auto error = writeLevelFile(path, result)) {
    reportProblem(err, PROGRAM, describe(*error));
    return 1;
  }
  out << "level " << level << " of " << levels << ": ratio " << number(result.ratio.ratio)
      << ", se " << number(result.ratio.standardError, "%.3g") << ", "
      << setName(result.ratio.outer) << " -> " << setName(result.ratio.inner) << "\n";
  out << "written: " << path << "\n";
  out << "time: " << number(result.seconds, "%.3g") << " s\n" << std::flush;
  return 0;
}

// --combine FILE...: the estimate from the level files, as one process makes it; the time is
// the levels' times added.
int combineLevelFiles(const std::vector<std::string>& paths, std::ostream& out, std::ostream& err) {
  std::vector<LevelResult> results;
  // The results keep the order of the paths, since levelsOfOneCount names paths[k] when results[k]
  // is at fault. The first file that cannot be read ends the command.
  for (const std::string& path : paths) {
    auto read = readLevelFile(path);
    if (const auto* error = std::get_if<Problem>(&read)) {
      reportProblem(err, PROGRAM, describe(*error));
      return 1;
    }
    results.push_back(std::get<LevelResult>(std::move(read)));
  }
  auto levels = levelsOfOneCount(results, paths);
  if (const auto* problem = std::get_if<Problem>(&levels)) {
    reportProblem(err, PROGRAM, problem->what);
    return 1;
  }
  // There is a first result, because an empty list has been refused above, and its settings stand
  // for all files, because levelsOfOneCount has found them alike.
  const CountSettings& settings = results[0].settings;
  double seconds = 0.0;
  for (const LevelResult& result : results) seconds += result.seconds;
  out << "seed: " << settings.seed << "\n";
  printEstimate(settings,
                combineLevels(settings, std::get<std::vector<LevelRatio>>(std::move(levels))),
                seconds, out);
  return 0;
}

}  // namespace

int runCount(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  CountOptions options;
  // hardware_concurrency may return 0 when the number of cores is not known, and a level needs at
  // least one chain.
  options.settings.threads = std::max(1u, std::thread::hardware_concurrency());
  // Copied after the threads are set: otherwise the number of cores would look like an option the
  // user gave, and modeProblem would refuse --combine on a machine with more than one core.
  const CountOptions defaults = options;
  OptionRules rules;
  rules.anywhere = true;
  const auto outcome = parseOptions(countOptions(), rules, arguments, options, keepArgument);
  if (std::holds_alternative<ShowHelp>(outcome)) {
    out << usage() << DESCRIPTION << optionsHelp(countOptions(), 16) << std::flush;
    return 0;
  }
  if (std::holds_alternative<ShowVersion>(outcome)) {
    out << versionLine(PROGRAM) << std::endl;
    return 0;
  }
  const auto* error = std::get_if<Problem>(&outcome);
  // An error from parsing comes first; modeProblem looks at the options only when all of them were
  // read.
  const auto wrong = error != nullptr ? std::optional(*error) : modeProblem(options, defaults);
  if (wrong) {
    reportProblem(err, PROGRAM, wrong->what);
    err << usage();
    return USAGE_ERROR_STATUS;
  }
  // Leaves before a seed is resolved, since the seed, n and the bounds all come from the files
  // here.
  if (options.combine) return combineLevelFiles(options.arguments, out, err);
  CountSettings& settings = options.settings;
  settings.seed = resolvedSeed(options.seed);
  // Has to wait until modeProblem has read n, as whether bounds are possible depends on the number
  // of nodes.
  if (const auto problem = boundsProblem(settings.bounds, settings.n)) {
    reportProblem(err, PROGRAM, problem->what);
    return USAGE_ERROR_STATUS;
  }
  if (options.levelsOnly) {
    // Prints the bare number and no seed line, so that a script can use the output as it stands.
    out << countLadder(settings).size() - 1 << std::endl;
    return 0;
  }
  if (const auto problem = countMemoryProblem(settings)) {
    reportProblem(err, PROGRAM, problem->what);
    return 1;
  }
  // First, so that a long count can be repeated even when it is stopped.
  out << "seed: " << settings.seed << std::endl;
  if (options.level) return runOneLevel(settings, *options.level, *options.output, out, err);
  const auto start = std::chrono::steady_clock::now();
  LevelFinished finished;
  // With --quiet the function stays empty, and estimateCount skips the call. The lambda holds
  // references to start and err, which both outlive the estimate.
  if (!options.quiet)
    finished = [&](std::size_t k, std::size_t levels, const LevelRatio& level) {
      err << PROGRAM << ": level " << k << " of " << levels << ": ratio " << number(level.ratio)
          << ", se " << number(level.standardError, "%.3g") << ", "
          << number(secondsSince(start), "%.3g") << " s so far" << std::endl;
    };
  const CountEstimate estimate = estimateCount(settings, finished);
  printEstimate(settings, estimate, secondsSince(start), out);
  return 0;
}

}  // namespace mvrcg
