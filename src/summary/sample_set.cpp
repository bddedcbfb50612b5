#include "summary/sample_set.hpp"

#include "main/run_files.hpp"

namespace mvrcg {

SampleSet sampleSetOfRun(const RunSettings& settings) {
  SampleSet set{settings.nVars, {}};
  for (std::uint32_t k = 0; k < settings.chains; ++k) {
    ChainFiles& chain = set.chains.emplace_back();
    chain.chainId = settings.firstChainId + k;
    const SamplePathPattern paths = samplePathPattern(settings, chain.chainId);
    for (std::int32_t i = 0; i < settings.nSamples; ++i) chain.samplePaths.push_back(paths.path(i));
  }
  return set;
}

std::variant<std::vector<ChainStatistics>, ReadError> readChains(const SampleSet& set) {
  nodeCount = set.nVars;
  std::vector<ChainStatistics> chains;
  for (const ChainFiles& files : set.chains) {
    ChainStatistics& chain = chains.emplace_back();
    chain.chainId = files.chainId;
    for (const std::string& path : files.samplePaths) {
      ReadResult sample = readSampleFile(path);
      if (auto* error = std::get_if<ReadError>(&sample)) return std::move(*error);
      const GraphStatistics values = graphStatistics(std::get<GraphMatrix>(sample));
      for (std::size_t s = 0; s < STATISTIC_COUNT; ++s) chain.series[s].push_back(values[s]);
    }
  }
  return chains;
}

}  // namespace mvrcg
