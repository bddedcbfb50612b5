/*
 * Builds the option rows of a run and turns a parsed command line into RunSettings. The rows write
 * straight into the settings while parseOptions reads; completeRunSettings then checks what
 * depends on several options together and reads the four positional arguments.
 * runSettingsOfArguments does both steps for arguments kept in a record, so they meet the same
 * rules as a typed command line. Rows that other programs share are written against a small type
 * of their own, such as Kernel or EdgeBounds, and within places them on a member of RunSettings.
 */
#include "run/run_arguments.hpp"

#include <charconv>
#include <limits>
#include <string_view>

#include "common/name_table.hpp"
#include "run/layouts/layout_type.hpp"

namespace mvrcg {

namespace {

constexpr std::uint32_t LARGEST_ID = std::numeric_limits<std::uint32_t>::max();

// What each kernel's proposals are, in the lines of the --kernel help.
std::string_view kernelHelp(Kernel kernel) {
  switch (kernel) {
    case Kernel::Local:
      return "one of eight\nlocal changes at a drawn pair";
    case Kernel::Mixed:
      return "also reversing a directed\nedge or switching directed <-> bidirected";
    case Kernel::Component:
      return "also a\ncollider's arrowheads carried along its undirected component, or\ntaken back";
  }
  // Reached only by a value that is none of the enumerators; each named kernel returns above.
  return {};
}

// What each generator draws, in the lines of the sampler's --generator help.
std::string_view generatorHelp(Generator generator) {
  switch (generator) {
    case Generator::Philox:
      return "Philox4x64-10, each chain\n"
             "its own stream keyed by N and its chain id, every choice unbiased";
    case Generator::Rand:
      return "the C library's rand() taken modulo each count, which\n"
             "repeats the draws of earlier versions but is slightly biased";
  }
  return {};
}

// A positional number: a whole decimal number (digits, with a sign if you like, after blanks as
// a shell may leave them) from
// INT32_MIN to INT32_MAX, so that "1e6", "10k", "five" or a path in the wrong place is refused
// instead of being read as atoi would read it. A count below zero runs as zero (no transitions,
// no samples), as it always has, but is told of: `consequence` says what it does; n_vars below
// zero is refused later, with the memory check. Otherwise why not, for the usage error.
std::variant<std::int32_t, Problem> readPositional(const char* name, const std::string& text,
                                                   std::vector<std::string>& warnings,
                                                   const char* consequence = nullptr) {
  std::int32_t value = 0;
  std::string_view number = text;
  // from_chars does not skip leading blanks, so they are taken off here. Blanks after the number
  // are still refused.
  while (!number.empty() && (number.front() == ' ' || number.front() == '\t'))
    number.remove_prefix(1);
  // from_chars takes a '-' but no '+', so a plus is stepped over by hand. The test below then
  // refuses "+-5", which would otherwise be read as -5.
  const bool plus = number.starts_with('+');
  const std::string_view digits = number.substr(plus ? 1 : 0);
  // The whole text must be used up: "1e6" parses as 1 but stops at the 'e', and so is refused. A
  // number too large for 32 bits, such as 3000000000, comes back with an error in ec.
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || (plus && digits.starts_with('-')) || ec != std::errc() ||
      end != digits.data() + digits.size())
    return Problem{ProblemKind::Argument, "", 0,
                   std::string(name) + " must be a whole number from 0 to " +
                       std::to_string(std::numeric_limits<std::int32_t>::max()) + ", not \"" +
                       text + "\""};
  // Without a consequence, as for n_vars, a negative number passes silently here and is left to
  // the later check.
  if (consequence != nullptr && value < 0)
    warnings.push_back(std::string(name) + " " + std::to_string(value) +
                       " is negative: " + consequence);
  return value;
}

// An option written among or after the positional arguments, which the user meant as an option
// but which would be read as a number or counted as an extra argument; a savePath that starts
// with "--" stays what it is.
const std::string* misplacedOption(const std::vector<std::string>& positional) {
  // Index 3 is savePath, which may start with "--". The size test lets a bare "--" through, and
  // "-3" has only one dash, so negative numbers are not taken for options.
  for (std::size_t k = 0; k < positional.size(); ++k)
    if (k != 3 && positional[k].size() > 2 && positional[k].rfind("--", 0) == 0)
      return &positional[k];
  return nullptr;
}

// The ignored rows of the flags that changed only what a run showed, which the arguments kept in
// a record may hold.
std::vector<OptionRow<RunSettings>> displayFlagsIgnored() {
  // The setters do nothing: the flags are accepted so that the arguments still parse, and the
  // settings stay as they were.
  std::vector<OptionRow<RunSettings>> rows;
  for (const char* name : {"--progress", "--no-progress", "--quiet"})
    rows.push_back(flagOption<RunSettings>(name, "", [](RunSettings&) {}));
  return rows;
}

}  // namespace

std::vector<OptionRow<EdgeBounds>> boundOptions() {
  // What each bound counts, in the words of its help line.
  static constexpr const char* COUNTED[] = {"edges", "neighbours at any node", "directed edges",
                                            "undirected edges", "bidirected edges"};
  static constexpr const char* VALUE_NAMES[] = {"M", "D", "K", "K", "K"};
  // One index reads all three arrays below, so a bound added to EDGE_BOUND_NAMES without its words
  // here must stop the build.
  static_assert(std::size(COUNTED) == std::size(EDGE_BOUND_NAMES) &&
                std::size(VALUE_NAMES) == std::size(EDGE_BOUND_NAMES));
  std::vector<OptionRow<EdgeBounds>> rows;
  for (std::size_t k = 0; k < std::size(EDGE_BOUND_NAMES); ++k) {
    const EdgeBoundName& bound = EDGE_BOUND_NAMES[k];
    std::string help =
        std::string("only the essential graphs with at most ") + VALUE_NAMES[k] + " " + COUNTED[k];
    // What a bound does to the chain is the same for all of them, so only the first row explains
    // it.
    if (k == 0)
      help +=
          ":\nthe same chain, every proposal outside the bounds rejected, so\n"
          "that it is uniform on the set (bounds whose set the chain's moves\n"
          "are not known to connect are refused)";
    // The pointer to member is copied into the setter, so that one lambda serves every bound. The
    // range ends at the largest int32, so the cast cannot change the value.
    rows.push_back(numberOption<EdgeBounds>(
        bound.option, VALUE_NAMES[k],
        NumberBounds::between(0, std::numeric_limits<std::int32_t>::max()), std::move(help),
        [member = bound.member](EdgeBounds& bounds, std::int64_t value) {
          bounds.*member = static_cast<std::int32_t>(value);
        }));
  }
  return rows;
}

// The help lists the generators from the GENERATORS table, so a row added there appears without a
// change here. An empty `describe` must be tested before use, as calling an empty std::function
// throws.
OptionRow<Generator> generatorOption(std::string lead, std::string_view separator,
                                     const std::function<std::string_view(Generator)>& describe) {
  std::vector<NamedChoice> choices;
  for (const GeneratorRow& row : GENERATORS)
    choices.push_back({row.name, row.generator == DEFAULT_GENERATOR,
                       describe ? describe(row.generator) : std::string_view()});
  return textOption<Generator>(
      "--generator", "G", std::move(lead) + choicesHelp(choices, separator),
      [](Generator& generator, const std::string& name) -> std::optional<std::string> {
        // An unknown name returns the text of the refusal, which lists the names that are taken,
        // and leaves the generator as it was.
        const std::optional<Generator> named = generatorNamed(name);
        if (!named) return takesNot(generatorNames(), name);
        generator = *named;
        return std::nullopt;
      });
}

// The target is an optional so that no --seed stays distinct from --seed 0, which is a seed like
// any other.
OptionRow<std::optional<std::uint32_t>> seedOption(std::string valueName, std::string help) {
  return numberOption<std::optional<std::uint32_t>>(
      "--seed", std::move(valueName), NumberBounds::between(0, LARGEST_ID), std::move(help),
      [](std::optional<std::uint32_t>& seed, std::int64_t v) {
        seed = static_cast<std::uint32_t>(v);
      });
}

// Works as generatorOption does, but the descriptions come from kernelHelp, whose later entries
// begin with "also" and so rely on the order of KERNELS.
OptionRow<Kernel> kernelOption() {
  std::vector<NamedChoice> choices;
  for (const KernelRow& row : KERNELS)
    choices.push_back({row.name, row.kernel == DEFAULT_KERNEL, kernelHelp(row.kernel)});
  return textOption<Kernel>(
      "--kernel", "K",
      "the proposals of a transition: " + choicesHelp(choices, "; ") + "; all keep the uniform law",
      [](Kernel& kernel, const std::string& name) -> std::optional<std::string> {
        const std::optional<Kernel> named = kernelNamed(name);
        if (!named) return takesNot(kernelNames(), name);
        kernel = *named;
        return std::nullopt;
      });
}

// The kernel and generator names come from the same tables as the option rows, which keeps the
// usage line and the help in step.
std::string kernelUsageNames() { return usageNames(KERNELS); }

std::string generatorUsageNames() { return usageNames(GENERATORS); }

std::string layoutUsageNames() { return usageNames(LAYOUTS); }

// The lower limit of 1 matters beyond this row: completeRunSettings computes chains - 1 in
// unsigned arithmetic, which would wrap for 0.
OptionRow<RunSettings> chainsOption() {
  return numberOption<RunSettings>(
      "--chains", "K", NumberBounds::between(1, MAX_CHAINS),
      "run K independent chains (1 to 4096) at once, one thread each;\n"
      "each draws from its own stream of N and its chain id, and every\n"
      "chain but 0 puts \".chain<id>\" in its file names",
      [](RunSettings& s, std::int64_t v) { s.chains = static_cast<std::uint32_t>(v); });
}

// Any 32-bit id is accepted here, since --chains may still follow; completeRunSettings checks the
// two together.
OptionRow<RunSettings> chainIdOption() {
  return numberOption<RunSettings>(
      "--chain-id", "J", NumberBounds::between(0, LARGEST_ID),
      "number this run's chains from J (default 0), so that K processes\n"
      "started with ids 0 to K-1 write what one --chains K run writes",
      [](RunSettings& s, std::int64_t v) { s.firstChainId = static_cast<std::uint32_t>(v); });
}

// Only the name is checked here. That "none" needs --statistics is left to completeRunSettings,
// because the two options may come in either order.
OptionRow<RunSettings> layoutOption() {
  return textOption<RunSettings>(
      "--layout", "L",
      "keep the samples as L: \"files\" (the default) one matrix file per\n"
      "sample; \"stream\" per chain one file of one line per sample\n"
      "(.samples.txt); \"stream.gz\" the same gzip-compressed; \"none\"\n"
      "no graphs at all, only the table of --statistics, which it needs",
      [](RunSettings& s, const std::string& name) -> std::optional<std::string> {
        const auto layout = layoutNamed(name);
        if (!layout) return takesNot(layoutNames(), name);
        s.layout = *layout;
        return std::nullopt;
      });
}

// The order of the rows is the order in the help, so a new option goes where it should be shown.
// The setters only store values; rules that join several options belong in completeRunSettings.
std::vector<OptionRow<RunSettings>> runOptions() {
  using Row = OptionRow<RunSettings>;
  std::vector<Row> rows = {
      within(seedOption("N",
                        "seed the run with N (0 to 4294967295), so that the run can be\n"
                        "repeated exactly; without it a fresh seed is drawn (the\n"
                        "operating system's entropy, the clock and the process id);\n"
                        "either is printed"),
             &RunSettings::seed),
      chainsOption(),
      chainIdOption(),
      numberOption<RunSettings>(
          "--target-ess", "N", NumberBounds::between(1, MAX_TARGET_ESS),
          "stop once every statistic's samples after the warm-up the run\n"
          "finds (MSER-5) are worth N independent ones over all chains\n"
          "(ESS >= N, R-hat <= 1.01), or at n_samples; the record keeps the\n"
          "decisions",
          [](RunSettings& s, std::int64_t v) { s.targetEss = static_cast<std::uint32_t>(v); }),
      within(kernelOption(), &RunSettings::kernel),
      textOption<RunSettings>(
          "--start", "RECORD",
          "start each chain from the last sample of the chain of the same\n"
          "id of the earlier run of RECORD (any layout), an essential graph\n"
          "on the same nodes, instead of the empty graph",
          [](RunSettings& s, const std::string& record) -> std::optional<std::string> {
            // Only an empty name is refused at this point; the record itself is not opened while
            // options are read.
            if (record.empty()) return "needs a run record, not an empty name";
            s.startRecord = record;
            return std::nullopt;
          }),
      layoutOption(),
      flagOption<RunSettings>("--statistics",
                              "write per chain a table of each sample's edge counts and\n"
                              "indicators as the run goes (.statistics.csv)",
                              [](RunSettings& s) { s.statistics = true; }),
      within(generatorOption("draw from G: ", ";\n", generatorHelp), &RunSettings::generator),
  };
  // One row per bound is added at the end, each moved from EdgeBounds to the bounds member of the
  // settings.
  for (const auto& bound : boundOptions()) rows.push_back(within(bound, &RunSettings::bounds));
  return rows;
}

RunArguments completeRunSettings(RunSettings settings, const ParsedOptions& parsed) {
  // The last id is firstChainId + chains - 1, and the subtraction tests it without overflow. From
  // 4294967290, six chains end exactly at the largest id (5 > 5 is false), while seven are refused
  // (6 > 5).
  if (settings.chains - 1 > LARGEST_ID - settings.firstChainId)
    return Problem{ProblemKind::Argument, "", 0,
                   "--chain-id " + std::to_string(settings.firstChainId) + " with --chains " +
                       std::to_string(settings.chains) + " goes past the largest chain id " +
                       std::to_string(LARGEST_ID)};
  const std::vector<std::string>& positional = parsed.positional;
  // Comes before the count of arguments, so that a late option is named instead of being told as a
  // wrong number of arguments. When the parser reports that the options were ended, such text is
  // taken as it stands.
  if (const std::string* option = parsed.optionsEnded ? nullptr : misplacedOption(positional))
    return Problem{
        ProblemKind::Argument, "", 0,
        "option '" + *option + "' after the positional arguments: options come before n_vars"};
  // Asked of the layout's own row rather than of the name "none", so any layout that keeps no
  // graphs falls under the rule.
  if (!layoutType(settings.layout).keepsGraphs && !settings.statistics)
    return Problem{ProblemKind::Argument, "", 0,
                   "--layout " + std::string(layoutName(settings.layout)) +
                       " keeps no graphs, so it needs --statistics to keep anything"};
  // Must come before the reads below, which index positional 0 to 3 without a further check.
  if (positional.size() != 4) return WrongArgumentCount{};
  // Pairs each number with the member it fills, in the order of the command line. The null
  // consequence of n_vars is what keeps readPositional from warning about it.
  const struct {
    const char* name;
    std::int32_t* value;
    const char* consequence;
  } numbers[] = {{"n_vars", &settings.nVars, nullptr},
                 {"n_itsBetweenSamples", &settings.nItsBetweenSamples, "no transitions are made"},
                 {"n_samples", &settings.nSamples, "no samples are taken"}};
  // The first number that cannot be read ends the work, so a usage error names one argument even
  // when several are wrong. Warnings gathered so far are lost with the settings then.
  for (std::size_t k = 0; k < std::size(numbers); ++k) {
    auto number =
        readPositional(numbers[k].name, positional[k], settings.warnings, numbers[k].consequence);
    if (auto* error = std::get_if<Problem>(&number)) return std::move(*error);
    *numbers[k].value = std::get<std::int32_t>(number);
  }
  settings.savePath = positional[3];
  return settings;
}

RunArguments runSettingsOfArguments(const std::vector<std::string>& arguments) {
  // Built on the first call and kept, as the rows are the same for every record. The ignored
  // display flags are added only here, so runOptions does not offer them.
  static const std::vector<OptionRow<RunSettings>> rows = [] {
    std::vector<OptionRow<RunSettings>> all = runOptions();
    for (auto& row : displayFlagsIgnored()) all.push_back(std::move(row));
    return all;
  }();
  // Starts from the defaults, so an option absent from the arguments keeps its default value.
  RunSettings settings;
  const auto outcome = parseOptions(rows, OptionRules{}, arguments, settings);
  if (const auto* error = std::get_if<Problem>(&outcome)) return *error;
  // An outcome that is neither a Problem nor parsed options gives no settings, so it is refused as
  // well.
  const auto* parsed = std::get_if<ParsedOptions>(&outcome);
  if (parsed == nullptr) return problemOf(ProblemKind::Argument, "not the arguments of a run");
  return completeRunSettings(std::move(settings), *parsed);
}

}  // namespace mvrcg
