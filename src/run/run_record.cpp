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
#include "run/layouts/layout_type.hpp"
#include "run/record_field.hpp"
#include "run/run_arguments.hpp"
#include "run/run_files.hpp"
#include "run/run_settings.hpp"
#include "run/statistics_columns.hpp"

namespace mvrcg {

namespace {

// Indexed by the value of RunStatus both ways: runRecordText casts the status to an index,
// statusNamed casts the index back. The order must follow the enumerators, so that "stopped", at
// index 1, stays RunStatus::Stopped.
constexpr const char* STATUS_NAMES[] = {"running", "stopped", "complete"};

// Held as 64-bit signed numbers because Field::integer compares in that type; the full unsigned
// 32-bit range fits without wrapping.
constexpr std::int64_t LARGEST_UINT32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t LARGEST_INT64 = std::numeric_limits<std::int64_t>::max();

RunStatus statusNamed(const RecordField& field) {
  const std::string& name = field.text();
  for (std::size_t k = 0; k < std::size(STATUS_NAMES); ++k)
    if (name == STATUS_NAMES[k]) return static_cast<RunStatus>(k);
  throw BadRecord("status: unknown status " + jsonQuoted(name) +
                  ", expected \"running\", \"stopped\" or \"complete\"");
}

// The words as 32-bit numbers and the positions as words of the 32-word buffer; whether they
// make a state that the generator can be in is for the resume to check.
CRandState cRandStateIn(const RecordField& field) {
  CRandState state;
  const RecordField words = field["words"];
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
PhiloxState philoxStateIn(const RecordField& field) {
  PhiloxState state;
  const RecordField key = field["key"];
  require(key.count() == state.key.size(),
          key.path() + ": expected 2 numbers, got " + std::to_string(key.count()));
  for (std::size_t k = 0; k < state.key.size(); ++k)
    state.key[k] = static_cast<std::uint64_t>(key[k].integer(0, LARGEST_UINT32));
  state.words = static_cast<std::uint64_t>(field["words"].integer(0, LARGEST_INT64));
  return state;
}

SourceState sourceStateIn(Generator generator, const RecordField& field) {
  if (generator == Generator::Philox) return philoxStateIn(field);
  return cRandStateIn(field);
}

Generator generatorNamedIn(const RecordField& field) {
  const auto generator = generatorNamed(field.text());
  require(generator.has_value(), "generator: unknown generator " + jsonQuoted(field.text()) +
                                     ", expected " + generatorNames());
  return *generator;
}

Kernel kernelNamedIn(const RecordField& field) {
  const std::string& name = field.text();
  const std::optional<Kernel> known = kernelNamed(name);
  require(known.has_value(),
          "kernel: unknown kernel " + jsonQuoted(name) + ", expected " + kernelNames("\""));
  return *known;
}

SampleLayout layoutNamedIn(const RecordField& field) {
  const auto layout = layoutNamed(field.text());
  require(layout.has_value(), "layout: unknown layout " + jsonQuoted(field.text()) +
                                  ", expected files, stream, stream.gz or none");
  return *layout;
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
  const Generator generator = generatorNamedIn(RecordField(*member, "generator"));
  require(generator == settings.generator, "the generator does not match the arguments");
  return generator;
}

// A record without a kernel was written before the record kept it: its arguments tell it (the
// local kernel unless they name another). One with a kernel must name the one they choose.
void requireKernelOfArguments(const JsonValue& record, const RunSettings& settings) {
  const JsonValue* member = record.find("kernel");
  if (member == nullptr) return;
  require(kernelNamedIn(RecordField(*member, "kernel")) == settings.kernel,
          "the member kernel does not match the arguments");
}

// The settings of a record that keeps them as members: those that every record has (the
// positional arguments, the seed, the layout, generator, kernel and bounds) and those of its
// "settings" object. The arguments are then only the text of the command line, to show.
RunSettings settingsOfMembers(const RecordField& json) {
  RunSettings settings;
  settings.nVars = static_cast<std::int32_t>(json["n_vars"].integer(INT32_MIN, INT32_MAX));
  settings.nItsBetweenSamples =
      static_cast<std::int32_t>(json["n_itsBetweenSamples"].integer(INT32_MIN, INT32_MAX));
  settings.nSamples = static_cast<std::int32_t>(json["n_samples"].integer(INT32_MIN, INT32_MAX));
  settings.savePath = json["savePath"].text();
  if (!json["seedFromClock"].truth())
    settings.seed = static_cast<std::uint32_t>(json["seed"].integer(0, LARGEST_UINT32));
  settings.layout = layoutNamedIn(json["layout"]);
  settings.generator = generatorNamedIn(json["generator"]);
  settings.kernel = kernelNamedIn(json["kernel"]);
  if (json.has("bounds")) {
    const RecordField bounds = json["bounds"];
    for (const EdgeBoundName& name : EDGE_BOUND_NAMES)
      if (bounds.has(name.key))
        settings.bounds.*name.member =
            static_cast<std::int32_t>(bounds[name.key].integer(0, INT32_MAX));
  }
  const RecordField kept = json["settings"];
  settings.chains = static_cast<std::uint32_t>(kept["chainCount"].integer(1, MAX_CHAINS));
  settings.firstChainId = static_cast<std::uint32_t>(
      kept["firstChainId"].integer(0, LARGEST_UINT32 - (settings.chains - 1)));
  settings.statistics = kept["statistics"].truth();
  require(settings.statistics || layoutType(settings.layout).keepsGraphs,
          "settings.statistics: layout " + std::string(layoutName(settings.layout)) +
              " keeps no graphs, so it needs the statistics table");
  if (kept.has("targetEss"))
    settings.targetEss = static_cast<std::uint32_t>(kept["targetEss"].integer(1, MAX_TARGET_ESS));
  if (kept.has("start")) {
    settings.startRecord = kept["start"].text();
    require(!settings.startRecord->empty(), "settings.start: expected a run record, got \"\"");
  }
  return settings;
}

void writeSettings(JsonWriter& json, const RunSettings& settings) {
  json.key("settings").beginObject();
  json.key("chainCount").number(settings.chains);
  json.key("firstChainId").number(settings.firstChainId);
  json.key("statistics").boolean(settings.statistics);
  if (settings.targetEss) json.key("targetEss").number(*settings.targetEss);
  if (settings.startRecord) json.key("start").string(*settings.startRecord);
  json.endObject();
}

// Writes only the members; the caller opens and closes the object around them. cRandStateIn reads
// the same names back.
void writeSourceState(JsonWriter& json, const CRandState& state) {
  json.key("words").beginArray();
  for (const std::int32_t word : state.words) json.number(word);
  json.endArray();
  json.key("front").number(state.front);
  json.key("rear").number(state.rear);
}

// The counterpart of philoxStateIn. The casts keep the values as long as they lie in the ranges
// which that function accepts.
void writeSourceState(JsonWriter& json, const PhiloxState& state) {
  json.key("key").beginArray();
  for (const std::uint64_t word : state.key) json.number(static_cast<std::int64_t>(word));
  json.endArray();
  json.key("words").number(static_cast<std::int64_t>(state.words));
}

RunRecord recordIn(const JsonValue& value) {
  const RecordField json(value, "");
  require(json["program"].text() == "mvrcg-sampler", "not written by mvrcg-sampler");
  require(json["recordFormat"].integer(INT64_MIN, LARGEST_INT64) == 1,
          "a record format this version does not know");
  RunRecord record;
  const RecordField arguments = json["arguments"];
  // The arguments of a record from before the choice of generator name none, yet its chains drew
  // from rand(): they gain "--generator rand" in front, so that the record a resume writes says
  // what it ran and reads back (a later choice in the arguments still wins, and is refused).
  if (value.find("generator") == nullptr) record.arguments = {"--generator", "rand"};
  for (std::size_t k = 0; k < arguments.count(); ++k)
    record.arguments.push_back(arguments[k].text());
  // A record of this version keeps its settings as members. One written before is read as its
  // arguments say, and checked against the members it has.
  if (json.has("settings")) {
    record.settings = settingsOfMembers(json);
  } else {
    RunArguments given = runSettingsOfArguments(record.arguments);
    auto* fromArguments = std::get_if<RunSettings>(&given);
    require(fromArguments != nullptr, "its arguments are not those of a run");
    record.settings = std::move(*fromArguments);
    record.settings.generator = generatorIn(value, record.settings);
  }
  const RunSettings* settings = &record.settings;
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
    const RecordField bounds = json["bounds"];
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
    const RecordField plan = json["targetEss"];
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

  const RecordField chains = json["chains"];
  require(chains.count() == settings->chains, "not one entry for each chain of the arguments");
  const std::int64_t samplesDue = std::max(settings->nSamples, 0);
  for (std::size_t k = 0; k < chains.count(); ++k) {
    const RecordField chain = chains[k];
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
    layoutType(settings->layout).readRecordMembers(chain, progress);
    requirePresentExactly(chain, "statisticsBytes", settings->statistics);
    requirePresentExactly(chain, "statisticsPath", settings->statistics);
    if (settings->statistics)
      progress.statisticsBytes = chain["statisticsBytes"].integer(0, LARGEST_INT64);
    record.chains.push_back(entry);
  }
  return record;
}

// The record as JSON into `json`, whether it keeps the text or hands it on as it grows.
void writeRecordJson(JsonWriter& json, const RunRecord& record) {
  const RunSettings& settings = record.settings;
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
  json.key("kernel").string(kernelName(settings.kernel));
  if (settings.bounds.any()) {
    json.key("bounds").beginObject();
    for (const EdgeBoundName& name : EDGE_BOUND_NAMES)
      if (const auto& bound = settings.bounds.*name.member) json.key(name.key).number(*bound);
    json.endObject();
  }
  writeSettings(json, settings);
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
    layoutType(settings.layout).writeRecordMembers(json, settings, chain);
    if (settings.statistics) {
      json.key("statisticsPath").string(statisticsTablePath(settings, chain.id));
      json.key("statisticsBytes").number(progress.statisticsBytes);
    }
    json.key("summaryPath").string(summaryFilePath(settings, chain.id));
    json.endObject();
  }
  json.endArray();
  json.endObject();
}

}  // namespace

std::string runRecordText(const RunRecord& record) {
  JsonWriter json;
  writeRecordJson(json, record);
  return json.text();
}

std::optional<Problem> recordSizeProblem(const RunSettings& settings) {
  // Generous for every member but the last samples: the arguments, and per chain its counts,
  // generator state (a rand() state of 32 words at most 12 bytes each) and file names.
  constexpr std::size_t PER_CHAIN = 2048;
  const LayoutType& layout = layoutType(settings.layout);
  const std::size_t perChain =
      PER_CHAIN + 4 * settings.savePath.size() + layout.recordBytes(settings.nVars);
  if (perChain * settings.chains + PER_CHAIN <= MAX_RUN_RECORD_BYTES) return std::nullopt;
  return problemOf(ProblemKind::Argument,
                   "the run record of " + std::to_string(settings.chains) + " chains of " +
                       std::to_string(settings.nVars) + " nodes" + layout.recordKeeps +
                       " could outgrow the largest record that readers take (" +
                       std::to_string(MAX_RUN_RECORD_BYTES >> 20) +
                       " MiB): run fewer chains per process");
}

std::optional<Problem> writeRunRecord(const RunRecord& record) {
  // Into the file as it is made: a last sample of layout none is millions of cells, whose text
  // the record is never held whole for.
  auto file = ReplacingFile::open(runRecordPath(record.settings));
  if (!file) return std::move(file).problem();
  JsonWriter json([&](std::string_view piece) { file->write(piece); });
  writeRecordJson(json, record);
  return file->commit(Durability::Synced);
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
