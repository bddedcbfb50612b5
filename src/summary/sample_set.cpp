/*
 * Decides which chains and samples a summary covers, and reads their statistics into memory. A
 * sample set comes either from run settings or from a run record, and a selection of warm-up and
 * thinning is then applied to it by the reading loop. The selection's arithmetic fixes in advance
 * how many samples are kept and where reading stops, so the loop and the memory check must agree
 * with it. Failures come back as a Problem, and the first one ends the reading without partial
 * results.
 */
#include "summary/sample_set.hpp"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "common/memory_budget.hpp"
#include "run/chain_output.hpp"
#include "run/layouts/layout_type.hpp"
#include "run/layouts/sample_layout.hpp"
#include "run/run_files.hpp"

namespace mvrcg {

namespace {

std::vector<std::uint32_t> idsFrom(std::uint32_t first, std::uint32_t count) {
  std::vector<std::uint32_t> ids;
  for (std::uint32_t k = 0; k < count; ++k) ids.push_back(first + k);
  return ids;
}

}  // namespace

// The sample count is the one the settings ask for, not one found in the files. The three empty
// fields are, in order, the seed, the planned selection and the target ESS.
SampleSet sampleSetOfRun(const RunSettings& settings) {
  return {settings,          idsFrom(settings.firstChainId, settings.chains),
          settings.nSamples, std::nullopt,
          std::nullopt,      std::nullopt};
}

SampleSet sampleSetOfRecord(const RunRecord& record, const std::string& recordPath) {
  RunSettings beside = record.settings;
  // The path is resolved against where the record was read, so a run's folder can be moved as a
  // whole and still be found.
  beside.savePath = savePathBesideRecord(beside.savePath, recordPath);
  std::int64_t samples = record.settings.nSamples;
  std::vector<std::uint32_t> ids;
  for (const ChainRecord& chain : record.chains) {
    // Cuts all chains to the shortest: with 1000 samples asked for and chains at 1000 and 640,
    // each counts for 640. Starting from nSamples keeps the count from exceeding what was asked
    // for.
    samples = std::min(samples, chain.progress.samplesCompleted);
    ids.push_back(chain.id);
  }
  SampleSet set{beside, ids, samples, record.runSeed, std::nullopt, record.settings.targetEss};
  // A check that found no warm-up leaves the plan empty, rather than passing on a selection that
  // rests on none.
  if (record.targetCheck && record.targetCheck->warmupFound)
    set.planned = SampleSelection{record.targetCheck->warmup, record.targetCheck->thin};
  return set;
}

namespace {

// The first file that a run of `settings` has in its layout.
std::string firstFileOf(const RunSettings& settings) {
  return layoutType(settings.layout).firstFile(settings, settings.firstChainId);
}

}  // namespace

std::optional<std::string> runFoundBeside(const RunSettings& settings) {
  if (::access(firstFileOf(settings).c_str(), F_OK) == 0) return std::nullopt;
  for (const LayoutRow& row : LAYOUTS) {
    const SampleLayout layout = row.layout;
    // Skips the layout already tried, and those that keep no graphs, since their files could not
    // be read as samples.
    if (layout == settings.layout || !layoutType(layout).keepsGraphs) continue;
    RunSettings other = settings;
    other.layout = layout;
    const std::string path = firstFileOf(other);
    if (::access(path.c_str(), F_OK) == 0)
      return path + " lies beside it: add --layout " + std::string(layoutName(layout));
  }
  // Records of any n_vars and n_itsBetweenSamples under the same savePath.
  const std::string folder = savePathFolder(settings.savePath);
  // The folder is cut off because directory entries are compared by bare file name. With a
  // savePath of "out/a_" and a folder of "out/" the stem is "a_essCG.n".
  const std::string stem = settings.savePath.substr(folder.size()) + "essCG.n";
  std::vector<std::string> records;
  // With an error code, a folder that cannot be opened yields no entries instead of an exception,
  // and the hint is simply absent.
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(stem) && name.ends_with(".run.json")) records.push_back(folder + name);
  }
  if (records.empty()) return std::nullopt;
  // Directory order is unspecified, so sorting makes the record named the same on each call.
  std::sort(records.begin(), records.end());
  return "the run record " + records.front() + " lies beside it: read its run with --record " +
         records.front();
}

// Division rounded up, as the first sample after the warm-up is kept even if no full step follows:
// 1000 samples with a warm-up of 100 and a thin of 7 keep (900 + 6) / 7 = 129. thin must be at
// least 1.
std::int64_t SampleSelection::keptOf(std::int64_t samples) const {
  return samples <= warmup ? 0 : (samples - warmup + thin - 1) / thin;
}

std::string selectionText(const SampleSelection& selection) {
  std::string text;
  if (selection.warmup > 0)
    text =
        "warm-up " + std::to_string(selection.warmup) + (selection.warmupFound ? " by MSER-5" : "");
  if (selection.thin > 1) {
    const std::int64_t k = selection.thin;
    const std::int64_t units = k % 10;
    // 11 to 13 take "th" despite their last digit, in every hundred: 21st and 101st, but 11th and
    // 112th.
    const bool teen = k % 100 >= 11 && k % 100 <= 13;
    const char* suffix = teen         ? "th"
                         : units == 1 ? "st"
                         : units == 2 ? "nd"
                         : units == 3 ? "rd"
                                      : "th";
    text += (text.empty() ? "every " : ", every ") + std::to_string(k) + suffix + " sample";
  }
  return text;
}

std::optional<Problem> keptSamplesMemoryProblem(std::size_t chains, std::int64_t kept,
                                                std::optional<std::uint64_t> available) {
  // Both counts are converted before multiplying, so the product is formed in ByteCount and not in
  // the counts' own types.
  const ByteCount bytes =
      static_cast<ByteCount>(chains) * static_cast<ByteCount>(kept) * BYTES_PER_KEPT_SAMPLE;
  auto problem =
      memoryProblem("the statistics of " + std::to_string(chains) + " chain" +
                        (chains == 1 ? "" : "s") + " of " + std::to_string(kept) + " kept samples",
                    bytes, available);
  if (problem) problem->what += "; keep fewer samples (--thin K, --warmup N) or fewer chains";
  return problem;
}

Result<std::vector<ChainStatistics>> readChains(const SampleSet& set,
                                                const SampleSelection& selection,
                                                std::optional<std::uint64_t> available) {
  const std::int64_t kept = selection.keptOf(set.samplesPerChain);
  // Also protects the code below, which takes the number of kept sample kept - 1.
  if (kept == 0)
    return problemOf(ProblemKind::Argument,
                     "--warmup " + std::to_string(selection.warmup) + " drops every one of the " +
                         std::to_string(set.samplesPerChain) + " samples of each chain");
  std::vector<ChainStatistics> chains;
  // Reads the chain's samples up to its `count`-th kept one into its series.
  const auto read = [&](ChainStatisticsReader& source, ChainStatistics& chain,
                        std::int64_t count) -> std::optional<Problem> {
    for (std::int64_t k = 0; k < count; ++k) {
      // An empty series marks the chain's first kept sample, so a second call on the same chain
      // carries on at the thinning step. With a warm-up of 100 and a thin of 5, the first round
      // reads 101 samples and keeps number 100, the next reads 5 and keeps 105.
      const std::int64_t skips =
          chain.series.front().empty() ? selection.warmup : selection.thin - 1;
      for (std::int64_t s = 0; s <= skips; ++s) {
        auto sample = source.next();
        // Tested before the skip, so an unreadable sample in the warm-up is reported too.
        if (const auto* error = std::get_if<Problem>(&sample)) return *error;
        if (s < skips) continue;
        const EdgeStatistics& values = std::get<SampleStatistics>(sample).values;
        for (std::size_t v = 0; v < STATISTIC_COUNT; ++v) chain.series[v].push_back(values[v]);
      }
    }
    // Nothing after the last kept sample is read, so the last graph read is its graph.
    if (auto last = source.lastGraph()) chain.lastGraph = std::move(*last);
    return std::nullopt;
  };
  // Nothing after the last kept sample is read.
  const std::int64_t toRead = selection.sampleNumber(kept - 1) + 1;
  for (std::size_t c = 0; c < set.chainIds.size(); ++c) {
    ChainStatisticsReader reader(set.settings, set.chainIds[c], toRead);
    // The reference is used only within this round, as the next emplace_back may move the chains.
    ChainStatistics& chain = chains.emplace_back();
    chain.chainId = static_cast<std::int32_t>(set.chainIds[c]);
    if (c == 0) {
      if (auto problem = read(reader, chain, 1)) return *problem;
      if (auto problem = keptSamplesMemoryProblem(set.chainIds.size(), kept, available))
        return *problem;
    }
    // Room for every kept value at once, once the memory for them is known to be there: series
    // grown by doubling would copy their values and touch new pages again and again.
    for (auto& values : chain.series) values.reserve(static_cast<std::size_t>(kept));
    // The first chain already holds one kept value from the trial read, so it needs one fewer; the
    // same reader goes on from there.
    if (auto problem = read(reader, chain, kept - static_cast<std::int64_t>(c == 0)))
      return *problem;
  }
  return chains;
}

}  // namespace mvrcg
