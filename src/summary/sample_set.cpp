#include "summary/sample_set.hpp"

#include <algorithm>

#include "run/run_files.hpp"

namespace mvrcg {

namespace {

ChainFiles chainFiles(const RunSettings& settings, std::uint32_t chainId, std::int64_t samples) {
  ChainFiles chain;
  chain.chainId = static_cast<std::int32_t>(chainId);
  const SamplePathPattern paths = samplePathPattern(settings, chainId);
  for (std::int64_t i = 0; i < samples; ++i)
    chain.samplePaths.push_back(paths.path(static_cast<std::int32_t>(i)));
  return chain;
}

}  // namespace

SampleSet sampleSetOfRun(const RunSettings& settings) {
  SampleSet set{settings.nVars, {}};
  for (std::uint32_t k = 0; k < settings.chains; ++k)
    set.chains.push_back(chainFiles(settings, settings.firstChainId + k, settings.nSamples));
  return set;
}

SampleSet sampleSetOfRecord(const RunRecord& record, const std::string& recordPath) {
  std::int64_t samples = record.settings.nSamples;
  for (const ChainRecord& chain : record.chains)
    samples = std::min(samples, chain.progress.samplesCompleted);
  RunSettings beside = record.settings;
  beside.savePath = savePathBesideRecord(beside.savePath, recordPath);
  SampleSet set{record.settings.nVars, {}};
  for (const ChainRecord& chain : record.chains)
    set.chains.push_back(chainFiles(beside, chain.id, samples));
  return set;
}

std::variant<std::vector<ChainStatistics>, ReadError> readChains(const SampleSet& set) {
  std::vector<ChainStatistics> chains;
  for (const ChainFiles& files : set.chains) {
    ChainStatistics& chain = chains.emplace_back();
    chain.chainId = files.chainId;
    for (const std::string& path : files.samplePaths) {
      ReadResult sample = readSampleFile(path, set.nVars);
      if (auto* error = std::get_if<ReadError>(&sample)) return std::move(*error);
      const GraphStatistics values = graphStatistics(std::get<GraphMatrix>(sample));
      for (std::size_t s = 0; s < STATISTIC_COUNT; ++s) chain.series[s].push_back(values[s]);
    }
  }
  return chains;
}

}  // namespace mvrcg
