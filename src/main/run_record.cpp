/*
 * Turns the settings, arguments and chains of a run into one JSON text and writes that text to the
 * record's path. Members stand in the order of the calls, and the file paths listed for a chain
 * are worked out from the settings and the chain's id, not kept in the record.
 */
#include "main/run_record.hpp"

#include "main/json_writer.hpp"
#include "main/run_files.hpp"

namespace mvrcg {

std::string runRecordText(const RunRecord& record) {
  const RunSettings& settings = record.settings;
  JsonWriter json;
  json.beginObject();
  json.key("recordFormat").number(1);
  json.key("program").string("mvrcg-sampler");
  json.key("version").string(MVRCG_VERSION);
  json.key("arguments").beginArray();
  // Without arguments the array is closed at once and reads [].
  for (const auto& argument : record.arguments) json.string(argument);
  json.endArray();
  json.key("n_vars").number(settings.nVars);
  json.key("n_itsBetweenSamples").number(settings.nItsBetweenSamples);
  json.key("n_samples").number(settings.nSamples);
  json.key("savePath").string(settings.savePath);
  json.key("seed").number(record.runSeed);
  json.key("seedFromClock").boolean(record.seedFromClock);
  json.key("chains").beginArray();
  for (const auto& chain : record.chains) {
    const SamplePathPattern samples = samplePathPattern(settings, chain.id);
    json.beginObject();
    json.key("id").number(chain.id);
    json.key("seed").number(chain.seed);
    json.key("samplesWritten").number(chain.samplesWritten);
    json.key("samplePathPrefix").string(samples.prefix);
    json.key("samplePathSuffix").string(samples.suffix);
    json.key("summaryPath").string(summaryFilePath(settings, chain.id));
    json.endObject();
  }
  json.endArray();
  json.endObject();
  return json.text();
}

// The text is complete in memory before the write begins, and a write error goes back to the
// caller unchanged.
std::optional<FileError> writeRunRecord(const RunRecord& record) {
  return writeTextFile(runRecordPath(record.settings), runRecordText(record));
}

}  // namespace mvrcg
