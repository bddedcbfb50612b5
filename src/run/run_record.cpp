#include "run/run_record.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "chain/chain_seed.hpp"
#include "graph/whole_file.hpp"
#include "run/json_reader.hpp"
#include "run/json_writer.hpp"
#include "run/run_files.hpp"
#include "run/statistics_columns.hpp"

namespace mvrcg {

namespace {

constexpr const char* STATUS_NAMES[] = {"running", "stopped", "complete"};
// By Kernel, as --kernel names them.
constexpr const char* KERNEL_NAMES[] = {"local", "mixed"};

// Why a record cannot be taken as it stands.
struct BadRecord : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void require(bool condition, const std::string& what) {
  if (!condition) throw BadRecord(what);
}

// A value of the record with the path that names it ("chains[1].generator.front"), so that
// whatever is wrong with it is told in the record's own terms: where, what was expected and
// what is there.
class Field {
 public:
  Field(const JsonValue& value, std::string path) : value_(value), path_(std::move(path)) {}

  Field operator[](const char* name) const {
    as<JsonValue::Object>("an object");
    const JsonValue* member = value_.find(name);
    const std::string path = path_.empty() ? name : path_ + "." + name;
    if (member == nullptr) throw BadRecord("the member " + path + " is missing");
    return {*member, path};
  }

  Field operator[](std::size_t index) const {
    const JsonValue::Array& elements = *as<JsonValue::Array>("an array");
    const std::string path = path_ + "[" + std::to_string(index) + "]";
    if (index >= elements.size()) throw BadRecord("the element " + path + " is missing");
    return {elements[index], path};
  }

  bool has(const char* name) const {
    as<JsonValue::Object>("an object");
    return value_.find(name) != nullptr;
  }
  std::size_t count() const { return as<JsonValue::Array>("an array")->size(); }
  const std::string& path() const { return path_; }
  const std::string& text() const { return *as<std::string>("a string"); }
  bool truth() const { return *as<bool>("true or false"); }

  // A whole number from `min` to `max`; any other is refused, never cut to fit.
  std::int64_t integer(std::int64_t min, std::int64_t max) const {
    const std::string range =
        "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    const std::int64_t number = *as<std::int64_t>(range.c_str());
    if (number < min || number > max) wrong(range);
    return number;
  }

 private:
  template <typename Kind>
  const Kind* as(const char* expected) const {
    const auto* kind = std::get_if<Kind>(&value_.data);
    if (kind == nullptr) wrong(expected);
    return kind;
  }

  [[noreturn]] void wrong(const std::string& expected) const {
    std::string got = value_.kindName();
    if (const auto* number = std::get_if<std::int64_t>(&value_.data)) got = std::to_string(*number);
    if (const auto* text = std::get_if<std::string>(&value_.data))
      got = text->size() <= 40 ? jsonQuoted(*text)
                               : "a string of " + std::to_string(text->size()) + " bytes";
    throw BadRecord((path_.empty() ? std::string("the record") : path_) + ": expected " + expected +
                    ", got " + got);
  }

  const JsonValue& value_;
  std::string path_;
};

constexpr std::int64_t LARGEST_UINT32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t LARGEST_INT64 = std::numeric_limits<std::int64_t>::max();

RunStatus statusNamed(const Field& field) {
  const std::string& name = field.text();
  for (std::size_t k = 0; k < std::size(STATUS_NAMES); ++k)
    if (name == STATUS_NAMES[k]) return static_cast<RunStatus>(k);
  throw BadRecord("status: unknown status " + jsonQuoted(name) +
                  ", expected \"running\", \"stopped\" or \"complete\"");
}

// The words as 32-bit numbers and the positions as words of the 32-word buffer; whether they
// make a state that the generator can be in is for the resume to check.
CRandState cRandStateIn(const Field& field) {
  CRandState state;
  const Field words = field["words"];
  require(words.count() == state.words.size(),
          words.path() + ": expected 32 words, got " + std::to_string(words.count()));
  for (std::size_t k = 0; k < state.words.size(); ++k)
    state.words[k] = static_cast<std::int32_t>(words[k].integer(INT32_MIN, INT32_MAX));
  const auto last = static_cast<std::int64_t>(state.words.size()) - 1;
  state.front = static_cast<std::int32_t>(field["front"].integer(0, last));
  state.rear = static_cast<std::int32_t>(field["rear"].integer(0, last));
  return state;
}

// The key as two 32-bit numbers (a run seed and a chain id) and the count of words taken;
// whether the key is the chain's own is for the resume to check.
PhiloxState philoxStateIn(const Field& field) {
  PhiloxState state;
  const Field key = field["key"];
  require(key.count() == state.key.size(),
          key.path() + ": expected 2 numbers, got " + std::to_string(key.count()));
  for (std::size_t k = 0; k < state.key.size(); ++k)
    state.key[k] = static_cast<std::uint64_t>(key[k].integer(0, LARGEST_UINT32));
  state.words = static_cast<std::uint64_t>(field["words"].integer(0, LARGEST_INT64));
  return state;
}

SourceState sourceStateIn(Generator generator, const Field& field) {
  if (generator == Generator::Philox) return philoxStateIn(field);
  return cRandStateIn(field);
}

// A record without a generator was written before there was a choice, when every run drew
// from the C library's rand() (its arguments have gained that choice, see recordIn); one with a
// generator must name the one its arguments choose.
Generator generatorIn(const JsonValue& record, const RunSettings& settings) {
  const JsonValue* member = record.find("generator");
  if (member == nullptr) {
    require(settings.generator == Generator::Rand, "the generator does not match the arguments");
    return Generator::Rand;
  }
  const Field field(*member, "generator");
  const auto generator = generatorNamed(field.text());
  require(generator.has_value(), "generator: unknown generator " + jsonQuoted(field.text()) +
                                     ", expected " + generatorNames());
  require(*generator == settings.generator, "the generator does not match the arguments");
  return *generator;
}

// A record without a kernel was written before the record kept it: its arguments tell it (the
// local kernel unless they name another). One with a kernel must name the one they choose.
void requireKernelOfArguments(const JsonValue& record, const RunSettings& settings) {
  const JsonValue* member = record.find("kernel");
  if (member == nullptr) return;
  const std::string& name = Field(*member, "kernel").text();
  const auto* known = std::find(std::begin(KERNEL_NAMES), std::end(KERNEL_NAMES), name);
  require(known != std::end(KERNEL_NAMES),
          "kernel: unknown kernel " + jsonQuoted(name) + ", expected \"local\" or \"mixed\"");
  require(known - std::begin(KERNEL_NAMES) == static_cast<int>(settings.kernel),
          "the member kernel does not match the arguments");
}

// A member that the arguments' settings write must be in the record, and one they do not write
// must not be: a record edited on one side only (an option dropped from the arguments while
// its member stays) would otherwise go on as another run than the one its files belong to.
void requirePresentExactly(const Field& object, const char* name, bool expected) {
  if (object.has(name) == expected) return;
  const std::string path = object.path().empty() ? name : object.path() + "." + name;
  throw BadRecord("the member " + path +
                  (expected ? " is missing" : " does not match the arguments"));
}

void writeSourceState(JsonWriter& json, const CRandState& state) {
  json.key("words").beginArray();
  for (const std::int32_t word : state.words) json.number(word);
  json.endArray();
  json.key("front").number(state.front);
  json.key("rear").number(state.rear);
}

void writeSourceState(JsonWriter& json, const PhiloxState& state) {
  json.key("key").beginArray();
  for (const std::uint64_t word : state.key) json.number(static_cast<std::int64_t>(word));
  json.endArray();
  json.key("words").number(static_cast<std::int64_t>(state.words));
}

RunRecord recordIn(const JsonValue& value) {
  const Field json(value, "");
  require(json["program"].text() == "mvrcg-sampler", "not written by mvrcg-sampler");
  require(json["recordFormat"].integer(INT64_MIN, LARGEST_INT64) == 1,
          "a record format this version does not know");
  RunRecord record;
  const Field arguments = json["arguments"];
  // The arguments of a record from before the choice of generator name none, yet its chains drew
  // from rand(): they gain "--generator rand" in front, so that the record a resume writes says
  // what it ran and reads back (a later choice in the arguments still wins, and is refused).
  if (value.find("generator") == nullptr) record.arguments = {"--generator", "rand"};
  for (std::size_t k = 0; k < arguments.count(); ++k)
    record.arguments.push_back(arguments[k].text());
  const CommandLine commandLine = parseCommandLine(record.arguments);
  const auto* settings = std::get_if<RunSettings>(&commandLine);
  require(settings != nullptr, "its arguments are not those of a run");
  record.settings = *settings;
  record.settings.generator = generatorIn(value, *settings);
  record.runSeed = static_cast<std::uint32_t>(json["seed"].integer(0, LARGEST_UINT32));
  record.seedFromClock = json["seedFromClock"].truth();
  require(record.seedFromClock != settings->seed.has_value() &&
              settings->seed.value_or(record.runSeed) == record.runSeed,
          "the seed does not match the arguments");
  require(json["n_vars"].integer(INT32_MIN, INT32_MAX) == settings->nVars &&
              json["n_itsBetweenSamples"].integer(INT32_MIN, INT32_MAX) ==
                  settings->nItsBetweenSamples &&
              json["n_samples"].integer(INT32_MIN, INT32_MAX) == settings->nSamples &&
              json["savePath"].text() == settings->savePath,
          "the settings do not match the arguments");
  requireKernelOfArguments(value, *settings);
  // Records of every version name their layout; it is the one of the arguments.
  if (json.has("layout"))
    require(json["layout"].text() == layoutName(settings->layout),
            "the member layout does not match the arguments");
  // The bounds of a restricted target stand in the arguments; the record repeats them, each
  // and no other.
  requirePresentExactly(json, "bounds", settings->bounds.any());
  if (settings->bounds.any()) {
    const Field bounds = json["bounds"];
    for (const EdgeBoundName& name : EDGE_BOUND_NAMES) {
      const auto& bound = settings->bounds.*name.member;
      requirePresentExactly(bounds, name.key, bound.has_value());
      if (bound)
        require(bounds[name.key].integer(0, INT32_MAX) == *bound,
                "the bounds do not match the arguments");
    }
  }
  if (!settings->targetEss) requirePresentExactly(json, "targetEss", false);
  record.status = statusNamed(json["status"]);
  record.elapsedMilliseconds = json["elapsedMilliseconds"].integer(0, LARGEST_INT64);

  if (settings->targetEss && json.has("targetEss")) {
    const Field plan = json["targetEss"];
    TargetCheck check;
    check.samples = plan["checkedAt"].integer(0, std::max(settings->nSamples, 0));
    check.warmupFound = plan["warmupFound"].truth();
    check.warmup = plan["warmup"].integer(0, check.samples);
    check.thin = plan["thin"].integer(1, LARGEST_INT64);
    check.kept = plan["kept"].integer(0, check.samples);
    check.reached = plan["reached"].truth();
    record.targetCheck = check;
  }
  // A run planned to a precision is complete where it reached its target.
  const bool reached = record.targetCheck && record.targetCheck->reached;

  const Field chains = json["chains"];
  require(chains.count() == settings->chains, "not one entry for each chain of the arguments");
  const std::int64_t samplesDue = std::max(settings->nSamples, 0);
  for (std::size_t k = 0; k < chains.count(); ++k) {
    const Field chain = chains[k];
    ChainRecord entry;
    entry.id = settings->firstChainId + static_cast<std::uint32_t>(k);
    entry.seed = chainSeed(record.runSeed, entry.id);
    const std::string which = "chain " + std::to_string(entry.id);
    require(chain["id"].integer(0, LARGEST_UINT32) == entry.id, "chain ids out of order");
    require(chain["seed"].integer(0, LARGEST_UINT32) == entry.seed,
            which + " has not the seed of the run");
    const SamplePathPattern samples = samplePathPattern(*settings, entry.id);
    require(chain["samplePathPrefix"].text() == samples.prefix &&
                chain["samplePathSuffix"].text() == samples.suffix &&
                chain["summaryPath"].text() == summaryFilePath(*settings, entry.id),
            which + " has not the file names of the run");
    ChainProgress& progress = entry.progress;
    progress.samplesCompleted = chain["samplesCompleted"].integer(0, samplesDue);
    progress.samplesWritten = chain["samplesWritten"].integer(0, progress.samplesCompleted);
    progress.accepted = chain["accepted"].integer(0, LARGEST_INT64);
    progress.proposed = chain["proposed"].integer(0, LARGEST_INT64);
    require(record.status != RunStatus::Complete ||
                progress.samplesCompleted == (reached ? record.targetCheck->samples : samplesDue),
            which + " is not complete in a complete run");
    progress.generator = sourceStateIn(record.settings.generator, chain["generator"]);
    requirePresentExactly(chain, "streamBytes", isStream(settings->layout));
    requirePresentExactly(chain, "statisticsBytes", settings->statistics);
    requirePresentExactly(chain, "statisticsPath", settings->statistics);
    if (settings->layout != SampleLayout::None) requirePresentExactly(chain, "lastSample", false);
    if (isStream(settings->layout))
      progress.streamBytes = chain["streamBytes"].integer(0, LARGEST_INT64);
    if (settings->layout == SampleLayout::None && progress.samplesCompleted > 0)
      progress.lastSample = chain["lastSample"].text();
    if (settings->statistics)
      progress.statisticsBytes = chain["statisticsBytes"].integer(0, LARGEST_INT64);
    record.chains.push_back(entry);
  }
  return record;
}

}  // namespace

std::string runRecordText(const RunRecord& record) {
  const RunSettings& settings = record.settings;
  JsonWriter json;
  json.beginObject();
  json.key("recordFormat").number(1);
  json.key("program").string("mvrcg-sampler");
  json.key("version").string(MVRCG_VERSION);
  json.key("arguments").beginArray();
  for (const auto& argument : record.arguments) json.string(argument);
  json.endArray();
  json.key("n_vars").number(settings.nVars);
  json.key("n_itsBetweenSamples").number(settings.nItsBetweenSamples);
  json.key("n_samples").number(settings.nSamples);
  json.key("savePath").string(settings.savePath);
  json.key("seed").number(record.runSeed);
  json.key("seedFromClock").boolean(record.seedFromClock);
  json.key("status").string(STATUS_NAMES[static_cast<int>(record.status)]);
  json.key("elapsedMilliseconds").number(record.elapsedMilliseconds);
  if (record.status == RunStatus::Stopped) json.key("stopReason").string(record.stopReason);
  json.key("layout").string(std::string(layoutName(settings.layout)));
  if (settings.targetEss && record.targetCheck) {
    const TargetCheck& check = *record.targetCheck;
    json.key("targetEss").beginObject();
    json.key("target").number(*settings.targetEss);
    json.key("checkedAt").number(check.samples);
    json.key("warmupFound").boolean(check.warmupFound);
    json.key("warmup").number(check.warmup);
    json.key("thin").number(check.thin);
    json.key("kept").number(check.kept);
    if (check.leastEss) {
      json.key("leastEss").number(static_cast<std::int64_t>(*check.leastEss));
      json.key("leastEssStatistic").string(statisticRow(check.leastEssStatistic).column);
    }
    if (check.largestRhat) {
      char rhat[32];
      std::snprintf(rhat, sizeof rhat, "%.4f", *check.largestRhat);
      json.key("largestRhat").string(rhat);
      json.key("largestRhatStatistic").string(statisticRow(check.largestRhatStatistic).column);
    }
    json.key("reached").boolean(check.reached);
    json.endObject();
  }
  json.key("generator").string(std::string(generatorName(settings.generator)));
  json.key("kernel").string(KERNEL_NAMES[static_cast<int>(settings.kernel)]);
  if (settings.bounds.any()) {
    json.key("bounds").beginObject();
    for (const EdgeBoundName& name : EDGE_BOUND_NAMES)
      if (const auto& bound = settings.bounds.*name.member) json.key(name.key).number(*bound);
    json.endObject();
  }
  json.key("chains").beginArray();
  for (const auto& chain : record.chains) {
    const SamplePathPattern samples = samplePathPattern(settings, chain.id);
    const ChainProgress& progress = chain.progress;
    json.beginObject();
    json.key("id").number(chain.id);
    json.key("seed").number(chain.seed);
    json.key("samplesCompleted").number(progress.samplesCompleted);
    json.key("samplesWritten").number(progress.samplesWritten);
    json.key("accepted").number(progress.accepted);
    json.key("proposed").number(progress.proposed);
    json.key("generator").beginObject();
    std::visit([&](const auto& state) { writeSourceState(json, state); }, progress.generator);
    json.endObject();
    json.key("samplePathPrefix").string(samples.prefix);
    json.key("samplePathSuffix").string(samples.suffix);
    if (isStream(settings.layout)) {
      json.key("streamPath").string(sampleStreamPath(settings, chain.id));
      json.key("streamBytes").number(progress.streamBytes);
    }
    if (settings.layout == SampleLayout::None && progress.samplesCompleted > 0)
      json.key("lastSample").string(progress.lastSample.text());
    if (settings.statistics) {
      json.key("statisticsPath").string(statisticsTablePath(settings, chain.id));
      json.key("statisticsBytes").number(progress.statisticsBytes);
    }
    json.key("summaryPath").string(summaryFilePath(settings, chain.id));
    json.endObject();
  }
  json.endArray();
  json.endObject();
  return json.text();
}

std::optional<Problem> recordSizeProblem(const RunSettings& settings) {
  // Generous for every member but the last samples: the arguments, and per chain its counts,
  // generator state (a rand() state of 32 words at most 12 bytes each) and file names.
  constexpr std::size_t PER_CHAIN = 2048;
  std::size_t perChain = PER_CHAIN + 4 * settings.savePath.size();
  if (settings.layout == SampleLayout::None) {
    const auto n = static_cast<std::size_t>(std::max(settings.nVars, 0));
    perChain += 3 * n * n + 2 * n;  // "-1," a cell, the row ends escaped
  }
  if (perChain * settings.chains + PER_CHAIN <= MAX_RUN_RECORD_BYTES) return std::nullopt;
  return problemOf(
      ProblemKind::Argument,
      "the run record of " + std::to_string(settings.chains) + " chains of " +
          std::to_string(settings.nVars) + " nodes" +
          (settings.layout == SampleLayout::None ? ", which keeps each chain's last sample," : "") +
          " could outgrow the largest record that readers take (" +
          std::to_string(MAX_RUN_RECORD_BYTES >> 20) + " MiB): run fewer chains per process");
}

std::optional<Problem> writeRunRecord(const RunRecord& record) {
  return writeTextFile(runRecordPath(record.settings), runRecordText(record), Durability::Synced);
}

Result<RunRecord> runRecordFromText(std::string_view text) {
  try {
    return recordIn(parseJson(text));
  } catch (const BadRecord& error) {
    return problemOf(ProblemKind::Data, error.what());
  } catch (const JsonSyntaxError& error) {
    return problemOf(ProblemKind::Data, "not JSON: " + std::string(error.what()));
  }
}

Result<RunRecord> readRunRecord(const std::string& path) {
  // One byte more than the largest record tells a larger file, whatever it is (/dev/zero has
  // no size to ask for), without reading the rest.
  auto text = readWholeFile(path, MAX_RUN_RECORD_BYTES + 1);
  if (const auto* unreadable = std::get_if<Problem>(&text))
    return Problem{ProblemKind::Read, path, 0, "cannot read it: " + unreadable->what};
  if (std::get<std::string>(text).size() > MAX_RUN_RECORD_BYTES)
    return Problem{ProblemKind::Read, path, 0,
                   "it is larger than " + std::to_string(MAX_RUN_RECORD_BYTES >> 20) +
                       " MiB, more than any run record can be"};
  auto record = runRecordFromText(std::get<std::string>(text));
  if (auto* why = std::get_if<Problem>(&record))
    return Problem{ProblemKind::Read, path, 0, std::move(why->what)};
  return std::get<RunRecord>(std::move(record));
}

}  // namespace mvrcg
