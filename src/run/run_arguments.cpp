#include "run/run_arguments.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace mvrcg {

namespace {

constexpr std::uint32_t LARGEST_ID = std::numeric_limits<std::uint32_t>::max();

// "NAME "TEXT" read as VALUE" when atoi stops before the end of `text` (or finds no digit at
// all) or the number does not fit an int, so that "1e6" or "10k" does not pass unnoticed.
std::optional<std::string> atoiWarning(const char* name, const std::string& text, int value) {
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const std::size_t digits = at;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
  bool whole = at > digits && at == text.size();
  if (whole) {
    errno = 0;
    const long long exact = std::strtoll(text.c_str(), nullptr, 10);
    whole = errno == 0 && exact == value;
  }
  if (whole) return std::nullopt;
  return std::string(name) + " \"" + text + "\" read as " + std::to_string(value);
}

// A count below zero runs as zero (no transitions, no samples), as it always has, but is told
// of: `consequence` says what it does.
std::int32_t readPositional(const char* name, const std::string& text,
                            std::vector<std::string>& warnings, const char* consequence = nullptr) {
  const int value = std::atoi(text.c_str());
  if (auto warning = atoiWarning(name, text, value)) {
    warnings.push_back(std::move(*warning));
  } else if (consequence != nullptr && value < 0) {
    warnings.push_back(std::string(name) + " " + std::to_string(value) + " is negative: " + consequence);
  }
  return value;
}

// An option written among or after the positional arguments, which the user meant as an option
// but which would be read as a number or counted as an extra argument; a savePath that starts
// with "--" stays what it is.
const std::string* misplacedOption(const std::vector<std::string>& positional) {
  for (std::size_t k = 0; k < positional.size(); ++k)
    if (k != 3 && positional[k].size() > 2 && positional[k].rfind("--", 0) == 0) return &positional[k];
  return nullptr;
}

// What the sampler's options set: a run's settings, or the record of a run to resume.
struct SamplerOptions {
  RunSettings settings;
  std::optional<std::string> resumeRecord;
};

// The sampler's options in the order of --help.
const std::vector<OptionRow<SamplerOptions>>& samplerOptions() {
  using Row = OptionRow<SamplerOptions>;
  static const std::vector<Row> rows = {
      numberOption<SamplerOptions>(
          "--seed", "N", NumberBounds::between(0, LARGEST_ID),
          "seed the run with N (0 to 4294967295) instead of the clock, so that\n"
          "the run can be repeated exactly",
          [](SamplerOptions& o, std::int64_t v) { o.settings.seed = static_cast<std::uint32_t>(v); }),
      within(chainsOption(), &SamplerOptions::settings),
      within(chainIdOption(), &SamplerOptions::settings),
      within(layoutOption(), &SamplerOptions::settings),
      flagOption<SamplerOptions>("--statistics",
                                 "write per chain a table of each sample's edge counts and\n"
                                 "indicators as the run goes (.statistics.csv)",
                                 [](SamplerOptions& o) { o.settings.statistics = true; }),
      flagOption<SamplerOptions>(
          "--progress",
          "draw the live progress on standard error even when it is not a\n"
          "terminal (--no-progress: never; by default: on a terminal only)",
          [](SamplerOptions& o) { o.settings.progress = ProgressDisplay::Shown; }),
      flagOption<SamplerOptions>(
          "--no-progress", "",
          [](SamplerOptions& o) { o.settings.progress = ProgressDisplay::Hidden; }),
      textOption<SamplerOptions>(
          "--resume", "RECORD",
          "continue the stopped or killed run of the run record RECORD\n"
          "from its last sample on disk, to the files an uninterrupted run\n"
          "would have written (run it from the same working folder)",
          [](SamplerOptions& o, const std::string& record) -> std::optional<std::string> {
            if (record.empty()) return "needs a run record, not an empty name";
            o.resumeRecord = record;
            return std::nullopt;
          }),
      versionOption<SamplerOptions>("show the version"),
      helpOption<SamplerOptions>("show this text"),
  };
  return rows;
}

// The options that --resume leaves to the run record but for these.
bool onlyDisplayOptions(const std::vector<std::string>& given) {
  for (const std::string& name : given)
    if (name != "--progress" && name != "--no-progress" && name != "--resume") return false;
  return true;
}

}  // namespace

OptionRow<RunSettings> chainsOption() {
  return numberOption<RunSettings>(
      "--chains", "K", NumberBounds::between(1, MAX_CHAINS),
      "run K independent chains (1 to 4096) at once, one thread each;\n"
      "chain 0 is seeded with N itself, every other chain with a mix of\n"
      "N and its chain id, and puts \".chain<id>\" in its file names",
      [](RunSettings& s, std::int64_t v) { s.chains = static_cast<std::uint32_t>(v); });
}

OptionRow<RunSettings> chainIdOption() {
  return numberOption<RunSettings>(
      "--chain-id", "J", NumberBounds::between(0, LARGEST_ID),
      "number this run's chains from J (default 0), so that K processes\n"
      "started with ids 0 to K-1 write what one --chains K run writes",
      [](RunSettings& s, std::int64_t v) { s.firstChainId = static_cast<std::uint32_t>(v); });
}

OptionRow<RunSettings> layoutOption() {
  return textOption<RunSettings>(
      "--layout", "L",
      "keep the samples as L: \"files\" (the default) one matrix file per\n"
      "sample; \"stream\" per chain one file of one line per sample\n"
      "(.samples.txt); \"stream.gz\" the same gzip-compressed",
      [](RunSettings& s, const std::string& name) -> std::optional<std::string> {
        const auto layout = layoutNamed(name);
        if (!layout) return takesNot("files, stream or stream.gz", name);
        s.layout = *layout;
        return std::nullopt;
      });
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  SamplerOptions options;
  const auto outcome = parseOptions(samplerOptions(), OptionRules{}, arguments, options);
  if (std::holds_alternative<ShowHelp>(outcome)) return ShowHelp{};
  if (std::holds_alternative<ShowVersion>(outcome)) return ShowVersion{};
  if (const auto* error = std::get_if<OptionError>(&outcome)) return *error;
  const auto& parsed = std::get<ParsedOptions>(outcome);
  RunSettings& settings = options.settings;
  if (options.resumeRecord) {
    if (!onlyDisplayOptions(parsed.given) || !parsed.positional.empty())
      return OptionError{"--resume takes no other arguments than --progress or --no-progress: "
                         "the run record holds them"};
    return ResumeRun{*options.resumeRecord, settings.progress};
  }
  if (settings.chains - 1 > LARGEST_ID - settings.firstChainId)
    return OptionError{"--chain-id " + std::to_string(settings.firstChainId) + " with --chains " +
                       std::to_string(settings.chains) + " goes past the largest chain id " +
                       std::to_string(LARGEST_ID)};
  const std::vector<std::string>& positional = parsed.positional;
  if (const std::string* option = parsed.optionsEnded ? nullptr : misplacedOption(positional))
    return OptionError{"option '" + *option +
                       "' after the positional arguments: options come before n_vars"};
  if (positional.size() != 4) return WrongArgumentCount{};
  settings.nVars = readPositional("n_vars", positional[0], settings.warnings);
  settings.nItsBetweenSamples = readPositional("n_itsBetweenSamples", positional[1],
                                               settings.warnings, "no transitions are made");
  settings.nSamples = readPositional("n_samples", positional[2], settings.warnings,
                                     "no samples are taken");
  settings.savePath = positional[3];
  return settings;
}

std::string helpText() {
  return "Usage: mvrcg-sampler [--seed N] [--chains K] [--chain-id J] [--[no-]progress]\n"
         "                     [--layout files|stream|stream.gz] [--statistics]\n"
         "                     n_vars n_itsBetweenSamples n_samples savePath\n"
         "       mvrcg-sampler [--[no-]progress] --resume RECORD\n"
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
