#include "counting/count_run.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <variant>

#include "common/program_messages.hpp"
#include "counting/chain_graph_count.hpp"
#include "counting/count_estimate.hpp"
#include "graph/graph_matrix.hpp"
#include "summary/exact_values.hpp"

namespace mvrcg {

namespace {

constexpr const char* PROGRAM = "mvrcg-count";

// Beyond this the chain's levels take far longer than anyone waits.
constexpr std::int32_t MAX_NODES = 4096;

const char* const USAGE =
    "Usage: mvrcg-count [--seed S] [--threads T] [--rel-error R] [--share NAME]\n"
    "                   [--generator philox|rand]\n"
    "                   [--max-edges M] [--max-degree D] [--max-directed K]\n"
    "                   [--max-undirected K] [--max-bidirected K] n\n";

const char* const HELP =
    "\n"
    "Estimates the number of essential graphs of MVR chain graphs on n nodes (those within the\n"
    "bounds given, or all of them) by a product of ratios of nested sets down to a set whose size\n"
    "is known exactly, each ratio estimated by the uniform chain on the larger set; or, with\n"
    "--share, the share of them that has a property. Prints the estimate, its standard error, a\n"
    "95 % interval, the levels used and the time; for n up to 6 also the exact value, and for a\n"
    "count of all of them the number of MVR chain graphs and the share that are essential graphs.\n"
    "\n"
    "Options:\n"
    "  --seed S        seed the levels' chains (0 to 4294967295; default 1): the same seed and\n"
    "                  the same T give the same estimate\n"
    "  --threads T     chains per level, one thread each (1 to 1024; default: every core)\n"
    "  --rel-error R   the relative standard error aimed at (0.001 to below 1; default 0.01), "
    "split\n"
    "                  evenly over the levels; each level runs until its share is reached\n"
    "  --generator G   draw from G as mvrcg-sampler does: \"philox\" (the default) or \"rand\"\n"
    "  --share NAME    the share of the graphs with no bidirected edge (no_bidirected), or with\n"
    "                  undirected edges only (undirected_only), instead of a count\n"
    "  --max-edges M, --max-degree D, --max-directed K, --max-undirected K, --max-bidirected K\n"
    "                  count within these bounds, as mvrcg-sampler samples within them\n"
    "  --version       show the version\n"
    "  --help          show this text\n";

template <typename Number>
bool readNumber(const std::string& text, Number low, Number high, Number& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && ptr == end && value >= low && value <= high;
}

// The settings, or the problem with the command line; "--help"/"--version" as themselves.
std::string number(double value, const char* format = "%.6g") {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::variant<CountSettings, std::string> parse(const std::vector<std::string>& arguments) {
  CountSettings settings;
  settings.seed = 1;
  settings.threads = std::max(1u, std::thread::hardware_concurrency());
  bool haveNodes = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "--version") return argument;
    if (argument.rfind("--", 0) != 0) {
      if (haveNodes) return "unexpected argument '" + argument + "'";
      if (!readNumber<std::int32_t>(argument, 0, MAX_NODES, settings.n))
        return "n must be a whole number from 0 to " + std::to_string(MAX_NODES) + ", got '" +
               argument + "'";
      haveNodes = true;
      continue;
    }
    if (i + 1 == arguments.size()) return argument + " needs a value";
    const std::string& value = arguments[++i];
    const auto* bound = std::find_if(std::begin(EDGE_BOUND_NAMES), std::end(EDGE_BOUND_NAMES),
                                     [&](const EdgeBoundName& b) { return argument == b.option; });
    std::uint32_t number = 0;
    if (bound != std::end(EDGE_BOUND_NAMES)) {
      if (!readNumber<std::uint32_t>(value, 0, INT32_MAX, number))
        return argument + " takes an integer from 0 to " + std::to_string(INT32_MAX) + ", not '" +
               value + "'";
      settings.bounds.*bound->member = static_cast<std::int32_t>(number);
    } else if (argument == "--seed") {
      if (!readNumber<std::uint32_t>(value, 0, UINT32_MAX, settings.seed))
        return "--seed takes an integer from 0 to 4294967295, not '" + value + "'";
    } else if (argument == "--threads") {
      if (!readNumber<std::uint32_t>(value, 1, 1024, number))
        return "--threads takes an integer from 1 to 1024, not '" + value + "'";
      settings.threads = number;
    } else if (argument == "--rel-error") {
      char* end = nullptr;
      const double r = std::strtod(value.c_str(), &end);
      if (value.empty() || *end != '\0' || !(r >= MIN_RELATIVE_ERROR && r < 1.0))
        return "--rel-error takes a number of at least " + mvrcg::number(MIN_RELATIVE_ERROR) +
               " and below 1, not '" + value + "' (the transitions grow as 1 / R^2)";
      settings.relativeError = r;
    } else if (argument == "--generator") {
      const auto generator = generatorNamed(value);
      if (!generator) return "--generator takes " + generatorNames() + ", not '" + value + "'";
      settings.generator = *generator;
    } else if (argument == "--share") {
      const auto share = shareNamed(value);
      if (!share) return "--share takes no_bidirected or undirected_only, not '" + value + "'";
      settings.share = *share;
    } else {
      return "unknown option '" + argument + "'";
    }
  }
  if (!haveNodes) return std::string("missing n");
  return settings;
}

std::string setName(const EdgeBounds& bounds) { return bounds.any() ? boundsText(bounds) : "all"; }

}  // namespace

int runCount(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const auto parsed = parse(arguments);
  if (const auto* text = std::get_if<std::string>(&parsed)) {
    if (*text == "--help") {
      out << USAGE << HELP << std::flush;
      return 0;
    }
    if (*text == "--version") {
      out << versionLine(PROGRAM) << std::endl;
      return 0;
    }
    reportProblem(err, PROGRAM, *text);
    err << USAGE;
    return USAGE_ERROR_STATUS;
  }
  const CountSettings& settings = std::get<CountSettings>(parsed);
  if (const auto problem = boundsProblem(settings.bounds, settings.n)) {
    reportProblem(err, PROGRAM, *problem);
    return USAGE_ERROR_STATUS;
  }
  if (const auto problem = countMemoryProblem(settings)) {
    reportProblem(err, PROGRAM, *problem);
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  const CountEstimate estimate = estimateCount(settings);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  const bool share = settings.share != Share::None;
  out << "nodes: " << settings.n << "\n";
  out << "set: " << setName(settings.bounds) << "\n";
  if (share) out << "share: " << shareName(settings.share) << "\n";
  const char* format = "%.6g";
  out << "estimate: " << number(estimate.estimate, format) << "\n";
  out << "standard error: " << number(estimate.standardError, "%.3g") << " ("
      << number(100 * estimate.logStandardError, "%.3g") << " %)\n";
  out << "95 % interval: " << number(estimate.low, format) << " to "
      << number(estimate.high, format) << "\n";
  if (const auto exact = exactValues(settings.n, settings.bounds)) {
    if (!share) {
      out << "exact: " << exact->essentialGraphs << "\n";
    } else {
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
  if (!share)
    out << "exact base: "
        << setName(estimate.levels.empty() ? settings.bounds : estimate.levels.back().inner) << ": "
        << estimate.baseSize << " graphs\n";
  out << "levels: " << estimate.levels.size() << "\n";
  out << "  ratio        se           ess        transitions  set -> subset\n";
  for (const LevelRatio& level : estimate.levels) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-12.6g %-12.3g %-10.0f %-12lld ", level.ratio,
                  level.standardError, level.effectiveSampleSize,
                  static_cast<long long>(level.transitions));
    out << line << setName(level.outer) << " -> " << setName(level.inner) << "\n";
  }
  out << "transitions: " << estimate.transitions << "\n";
  out << "threads: " << settings.threads << "\n";
  out << "generator: " << generatorName(settings.generator) << "\n";
  out << "time: " << number(seconds, "%.3g") << " s\n" << std::flush;
  return 0;
}

}  // namespace mvrcg
