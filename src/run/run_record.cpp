#include "run/run_record.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "chain/chain_seed.hpp"
#include "run/json_reader.hpp"
#include "run/json_writer.hpp"
#include "run/run_files.hpp"

namespace mvrcg {

namespace {

constexpr const char* STATUS_NAMES[] = {"running", "stopped", "complete"};

// Why a record cannot be taken as it stands.
struct BadRecord : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void require(bool condition, const std::string& what) {
  if (!condition) throw BadRecord(what);
}

std::int64_t numberIn(const JsonValue& object, const char* name) { return object[name].number(); }

RunStatus statusNamed(const std::string& name) {
  for (std::size_t k = 0; k < std::size(STATUS_NAMES); ++k)
    if (name == STATUS_NAMES[k]) return static_cast<RunStatus>(k);
  throw BadRecord("unknown status \"" + name + "\"");
}

GeneratorState generatorIn(const JsonValue& json) {
  GeneratorState state;
  const JsonValue& words = json["words"];
  require(words.size() == state.words.size(), "the generator state has not 32 words");
  for (std::size_t k = 0; k < state.words.size(); ++k) {
    const std::int64_t word = words[k].number();
    require(word >= INT32_MIN && word <= INT32_MAX, "a generator word out of range");
    state.words[k] = static_cast<std::int32_t>(word);
  }
  state.front = static_cast<std::int32_t>(numberIn(json, "front"));
  state.rear = static_cast<std::int32_t>(numberIn(json, "rear"));
  static_cast<void>(CRandSource(state));  // throws std::invalid_argument for positions no generator has
  return state;
}

RunRecord recordIn(const JsonValue& json) {
  require(json["program"].string() == "mvrcg-sampler", "not written by mvrcg-sampler");
  require(numberIn(json, "recordFormat") == 1, "a record format this version does not know");
  RunRecord record;
  for (std::size_t k = 0; k < json["arguments"].size(); ++k)
    record.arguments.push_back(json["arguments"][k].string());
  const CommandLine commandLine = parseCommandLine(record.arguments);
  const auto* settings = std::get_if<RunSettings>(&commandLine);
  require(settings != nullptr, "its arguments are not those of a run");
  record.settings = *settings;
  record.runSeed = static_cast<std::uint32_t>(numberIn(json, "seed"));
  require(numberIn(json, "seed") == record.runSeed, "the seed is out of range");
  record.seedFromClock = json["seedFromClock"].boolean();
  require(record.seedFromClock != settings->seed.has_value() &&
              settings->seed.value_or(record.runSeed) == record.runSeed,
          "the seed does not match the arguments");
  require(numberIn(json, "n_vars") == settings->nVars &&
              numberIn(json, "n_itsBetweenSamples") == settings->nItsBetweenSamples &&
              numberIn(json, "n_samples") == settings->nSamples &&
              json["savePath"].string() == settings->savePath,
          "the settings do not match the arguments");
  record.status = statusNamed(json["status"].string());
  record.elapsedMilliseconds = numberIn(json, "elapsedMilliseconds");
  require(record.elapsedMilliseconds >= 0, "negative elapsed time");

  const JsonValue& chains = json["chains"];
  require(chains.size() == settings->chains, "not one entry for each chain of the arguments");
  const std::int64_t transitionsPerSample = std::max(settings->nItsBetweenSamples, 0);
  for (std::size_t k = 0; k < chains.size(); ++k) {
    const JsonValue& chain = chains[k];
    ChainRecord entry;
    entry.id = settings->firstChainId + static_cast<std::uint32_t>(k);
    entry.seed = chainSeed(record.runSeed, entry.id);
    const std::string which = "chain " + std::to_string(entry.id);
    require(numberIn(chain, "id") == entry.id, "chain ids out of order");
    require(numberIn(chain, "seed") == entry.seed, which + " has not the seed of the run");
    const SamplePathPattern samples = samplePathPattern(*settings, entry.id);
    require(chain["samplePathPrefix"].string() == samples.prefix &&
                chain["samplePathSuffix"].string() == samples.suffix &&
                chain["summaryPath"].string() == summaryFilePath(*settings, entry.id),
            which + " has not the file names of the run");
    ChainProgress& progress = entry.progress;
    progress.samplesCompleted = numberIn(chain, "samplesCompleted");
    progress.samplesWritten = numberIn(chain, "samplesWritten");
    progress.accepted = numberIn(chain, "accepted");
    progress.proposed = numberIn(chain, "proposed");
    const std::int64_t samplesDue = std::max(settings->nSamples, 0);
    require(progress.samplesCompleted >= 0 && progress.samplesCompleted <= samplesDue &&
                progress.samplesWritten >= 0 &&
                progress.samplesWritten <= progress.samplesCompleted &&
                progress.proposed == progress.samplesCompleted * transitionsPerSample &&
                progress.accepted >= 0 && progress.accepted <= progress.proposed,
            which + " has counts that do not fit together");
    require(record.status != RunStatus::Complete || progress.samplesCompleted == samplesDue,
            which + " is not complete in a complete run");
    progress.generator = generatorIn(chain["generator"]);
    if (settings->layout != SampleLayout::Files) progress.streamBytes = numberIn(chain, "streamBytes");
    if (settings->statistics) progress.statisticsBytes = numberIn(chain, "statisticsBytes");
    require(progress.streamBytes >= 0 && progress.statisticsBytes >= 0,
            which + " has negative file lengths");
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
    json.key("words").beginArray();
    for (const std::int32_t word : progress.generator.words) json.number(word);
    json.endArray();
    json.key("front").number(progress.generator.front);
    json.key("rear").number(progress.generator.rear);
    json.endObject();
    json.key("samplePathPrefix").string(samples.prefix);
    json.key("samplePathSuffix").string(samples.suffix);
    if (settings.layout != SampleLayout::Files) {
      json.key("streamPath").string(sampleStreamPath(settings, chain.id));
      json.key("streamBytes").number(progress.streamBytes);
    }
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

std::optional<FileError> writeRunRecord(const RunRecord& record) {
  return writeTextFile(runRecordPath(record.settings), runRecordText(record), Durability::Synced);
}

std::variant<RunRecord, std::string> readRunRecord(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string("cannot read it");
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return recordIn(parseJson(text.str()));
  } catch (const BadRecord& error) {
    return std::string(error.what());
  } catch (const std::exception& error) {
    // A missing member, a member of the wrong kind or text that is not JSON.
    return "not a complete run record (" + std::string(error.what()) + ")";
  }
}

}  // namespace mvrcg
