#include "main/run_files.hpp"

namespace mvrcg {

namespace {

// ".chain<id>" for every chain but 0, or ".chain<first>-<last>" for a run of several chains.
std::string chainPart(std::uint32_t firstId, std::uint32_t chains) {
  const std::uint32_t lastId = firstId + (chains - 1);
  if (chains == 1) return firstId == 0 ? "" : ".chain" + std::to_string(firstId);
  return ".chain" + std::to_string(firstId) + "-" + std::to_string(lastId);
}

// savePath is a plain prefix: no separator is put between it and the names.
std::string sampleStem(const RunSettings& settings, std::uint32_t firstId, std::uint32_t chains) {
  return settings.savePath + "essCG.n" + std::to_string(settings.nVars) + ".it" +
         std::to_string(settings.nItsBetweenSamples) + chainPart(firstId, chains);
}

}  // namespace

std::string SamplePathPattern::path(std::int32_t sampleIndex) const {
  return prefix + std::to_string(sampleIndex) + suffix;
}

SamplePathPattern samplePathPattern(const RunSettings& settings, std::uint32_t chainId) {
  return {sampleStem(settings, chainId, 1) + ".sample", ".eNet"};
}

std::string summaryFilePath(const RunSettings& settings, std::uint32_t chainId) {
  return settings.savePath + "EssentialGraphGenerationSummary.n" +
         std::to_string(settings.nVars) + ".i" + std::to_string(settings.nItsBetweenSamples) +
         chainPart(chainId, 1) + ".txt";
}

std::string runRecordPath(const RunSettings& settings) {
  return sampleStem(settings, settings.firstChainId, settings.chains) + ".run.json";
}

}  // namespace mvrcg
