/*
 * Turns the words of the command line into a SummarySettings and writes the usage and help texts.
 * One table of option rows feeds both the parser and the option list of the help, so a new row
 * appears in both. The parser applies the options first, then judges their combinations, and reads
 * the positional arguments last, because a run record takes their place. A wrong command line
 * comes back as a Problem in the result, for the caller to print.
 */
#include "summary/summary_options.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

namespace mvrcg {

namespace {

// An empty graph is a valid size, while a summary needs at least one sample. The same bounds serve
// for the check and for the wording of its message, so the two cannot drift apart.
constexpr NumberBounds NODE_BOUNDS = NumberBounds::atLeast(0);
constexpr NumberBounds ITERATION_BOUNDS = NumberBounds::any();
constexpr NumberBounds SAMPLE_BOUNDS = NumberBounds::atLeast(1);

// An option that names a file to read or write.
OptionRow<SummarySettings> fileOption(std::string name, std::string help,
                                      std::optional<std::string> SummarySettings::*path) {
  // The member pointer is captured by value, since the row outlives this call. The setter accepts
  // every name it is given: whether the path can be used is only found out once the summary runs.
  auto row = textOption<SummarySettings>(
      std::move(name), "FILE", std::move(help),
      [path](SummarySettings& s, const std::string& file) -> std::optional<std::string> {
        s.*path = file;
        return std::nullopt;
      });
  row.missing = "needs a file name";
  return row;
}

// A row of the sampler's option, read into the run's settings, with the summary's help lines.
OptionRow<SummarySettings> runOption(const OptionRow<RunSettings>& row, std::string help) {
  // The row writes into a RunSettings; lifting it to the `run` member lets the summary share the
  // sampler's option and replace only the help, which here speaks of reading chains.
  auto outer = within(row, &SummarySettings::run);
  outer.help = std::move(help);
  return outer;
}

// The summary's options in the order of --help.
const std::vector<OptionRow<SummarySettings>>& summaryOptions() {
  static const std::vector<OptionRow<SummarySettings>> rows = {
      runOption(chainsOption(),
                "read chains J to J+K-1 of the run, as the sampler numbered them\n"
                "(default 1)"),
      runOption(chainIdOption(), "the first chain to read (default 0)"),
      runOption(layoutOption(),
                "how the run kept its samples, as the sampler's --layout: files\n"
                "(the default), stream, stream.gz or none (the statistics tables)"),
      fileOption("--record",
                 "read the chains that the sampler's run record FILE names, in its\n"
                 "layout, as far as every one of them has come",
                 &SummarySettings::recordPath),
      textOption<SummarySettings>(
          "--warmup", "N",
          "drop the first N samples of each chain (default 0); auto: find\n"
          "the end of the warm-up from the samples, by MSER-5 on every\n"
          "statistic of every chain, and drop up to the latest of them",
          [](SummarySettings& s, const std::string& value) -> std::optional<std::string> {
            // Set on both ways through, so that the last value wins if the setter runs twice:
            // "auto" then "100" ends with a fixed warm-up of 100, and the reverse order with the
            // search on and the warm-up back at 0.
            s.findWarmup = value == "auto";
            if (s.findWarmup) {
              s.selection.warmup = 0;
              return std::nullopt;
            }
            // Anything but the exact word "auto" has to be a number in range: -5 is refused with a
            // message, not raised to 0.
            const auto warmup = wholeNumberIn(value, NumberBounds::atLeast(0));
            if (!warmup) return takesNot("auto or a whole number of at least 0", value);
            s.selection.warmup = *warmup;
            return std::nullopt;
          }),
      numberOption<SummarySettings>(
          "--thin", "K", NumberBounds::atLeast(1), "then keep every K-th sample (default 1)",
          [](SummarySettings& s, std::int64_t v) { s.selection.thin = v; }),
      fileOption("--csv", "also write the table as CSV to FILE", &SummarySettings::csvPath),
      fileOption("--trace",
                 "write a trace plot and a histogram of one statistic per sample as\n"
                 "an SVG picture to FILE",
                 &SummarySettings::tracePath),
      textOption<SummarySettings>(
          "--trace-statistic", "NAME",
          "the statistic of the trace plot, as the table names it, with '-'\n"
          "for blanks if you like (default adjacencies)",
          [](SummarySettings& s, const std::string& name) -> std::optional<std::string> {
            const std::optional<Statistic> statistic = statisticNamed(name);
            if (!statistic) {
              // The message lists the names from the table itself, so it follows when a statistic
              // is added. The separator is left out before the first name, which gives 'a', 'b',
              // 'c'.
              std::string names;
              for (const StatisticRow& known : STATISTICS)
                names += std::string(names.empty() ? "" : ", ") + "'" + known.name + "'";
              return takesNot("one of " + names, name);
            }
            s.traceStatistic = *statistic;
            return std::nullopt;
          }),
      fileOption("--html",
                 "write a report page to FILE: the table with its warnings marked,\n"
                 "for every statistic the traces of all chains, its running mean\n"
                 "with +-2 MCSE and its distribution, and the last sample of each\n"
                 "chain drawn as a graph; one HTML file that needs nothing else",
                 &SummarySettings::htmlPath),
      helpOption<SummarySettings>("show this text"),
      versionOption<SummarySettings>("show the version"),
  };
  return rows;
}

}  // namespace

// The order of the checks matters: help and version come before any demand for arguments, and the
// record case returns before the four arguments are counted.
SummaryCommandLine parseSummaryCommandLine(const std::vector<std::string>& arguments) {
  SummarySettings settings;
  OptionRules rules;
  // With this rule "--csv=" is reported as lacking its file name instead of being taken as a path.
  rules.emptyIsMissing = true;
  const auto outcome = parseOptions(summaryOptions(), rules, arguments, settings);
  if (std::holds_alternative<ShowHelp>(outcome)) return ShowHelp{};
  if (std::holds_alternative<ShowVersion>(outcome)) return ShowVersion{};
  if (const auto* error = std::get_if<Problem>(&outcome)) return *error;
  const auto& parsed = std::get<ParsedOptions>(outcome);
  const std::vector<std::string>& positional = parsed.positional;
  // Looked up among the options given, because the setting cannot tell: "--layout files" leaves
  // the same value as no --layout. The chain options are judged by value below, against their
  // defaults 1 and 0.
  const bool layoutGiven =
      std::find(parsed.given.begin(), parsed.given.end(), "--layout") != parsed.given.end();
  // The last chain id is J+K-1. The test is rearranged into a subtraction so that the sum cannot
  // wrap around: with J = 4294967295, K = 1 compares 0 > 0 and passes, while K = 2 compares 1 > 0
  // and is refused.
  if (settings.run.chains - 1 >
      std::numeric_limits<std::uint32_t>::max() - settings.run.firstChainId)
    return Problem{ProblemKind::Argument, "", 0,
                   "--chain-id with --chains goes past the largest chain id"};
  if (settings.recordPath) {
    if (!positional.empty() || settings.run.chains != 1 || settings.run.firstChainId != 0 ||
        layoutGiven)
      return Problem{ProblemKind::Argument, "", 0,
                     "--record takes no run arguments and no --chains, --chain-id or "
                     "--layout: the record names the run's chains and their layout"};
    // The run's four arguments keep their defaults here; sampleSetOf takes the run from the record
    // and does not look at them.
    return settings;
  }
  // Extra arguments are refused as well as missing ones, so a stray word is not silently ignored.
  if (positional.size() != 4)
    return Problem{ProblemKind::Argument, "", 0,
                   "expected the 4 arguments n_vars n_itsBetweenSamples n_samples savePath, "
                   "got " +
                       std::to_string(positional.size())};
  RunSettings& run = settings.run;
  // Each row ties an argument's name to its place in the settings and its bounds, in the order of
  // the command line. The loop below relies on that order, as row k reads positional argument k.
  const struct {
    const char* name;
    std::int32_t* value;
    NumberBounds bounds;
  } numbers[] = {{"n_vars", &run.nVars, NODE_BOUNDS},
                 {"n_itsBetweenSamples", &run.nItsBetweenSamples, ITERATION_BOUNDS},
                 {"n_samples", &run.nSamples, SAMPLE_BOUNDS}};
  for (std::size_t k = 0; k < std::size(numbers); ++k) {
    // The first wrong argument ends the parse and is named in the message: 0 as the third is
    // refused under the name n_samples, because its bounds start at 1.
    const auto number = wholeNumberIn(positional[k], numbers[k].bounds);
    if (!number)
      return Problem{ProblemKind::Argument, "", 0,
                     std::string(numbers[k].name) + " " +
                         takesNot(boundsWording(numbers[k].bounds), positional[k])};
    *numbers[k].value = static_cast<std::int32_t>(*number);
  }
  run.savePath = positional[3];
  return settings;
}

// The call forms are written out by hand and must be kept in step with the parser; only the layout
// names are fetched. The text is printed after a wrong command line and also opens the help.
std::string summaryUsageText() {
  return "Usage: mvrcg-summary [OPTIONS] [--chains K] [--chain-id J]\n"
         "                     [--layout " +
         layoutUsageNames() +
         "]\n"
         "                     n_vars n_itsBetweenSamples n_samples savePath\n"
         "       mvrcg-summary [OPTIONS] --record RUN.run.json\n"
         "       mvrcg-summary --help | --version\n";
}

// The limits quoted in this text (1.01, 400, 10 and 6 nodes) are plain words, not taken from
// constants, so they must be changed together with the code that applies them.
std::string summaryHelpText() {
  return summaryUsageText() +
         "\n"
         "Reads the samples that 'mvrcg-sampler n_vars n_itsBetweenSamples n_samples savePath'\n"
         "wrote, one at a time, and prints for each statistic of the sampled graphs its mean,\n"
         "the Monte Carlo standard error of the mean, the bulk effective sample size, the\n"
         "rank-normalised split R-hat, the integrated autocorrelation time in transitions (iat)\n"
         "and the n_itsBetweenSamples that would make the samples near-independent (2 x iat).\n"
         "A warning names each statistic whose R-hat is above 1.01, whose effective sample size\n"
         "is below 400, or, for the two indicators, whose hits or misses are worth fewer than 10\n"
         "independent samples. For graphs on up to 6 nodes it also prints the exact value that\n"
         "each mean estimates (the uniform mean over all essential graphs on n_vars nodes) and\n"
         "z, the estimate's distance from it in standard errors.\n"
         "\n"
         "Options:\n" +
         optionsHelp(summaryOptions(), 18);
}

}  // namespace mvrcg
