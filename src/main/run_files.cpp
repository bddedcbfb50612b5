#include "main/run_files.hpp"

namespace mvrcg {

// savePath is a plain prefix: no separator is put between it and the names.
std::string sampleFilePath(const RunSettings& settings, std::int32_t sampleIndex) {
  return settings.savePath + "essCG.n" + std::to_string(settings.nVars) + ".it" +
         std::to_string(settings.nItsBetweenSamples) + ".sample" + std::to_string(sampleIndex) +
         ".eNet";
}

std::string summaryFilePath(const RunSettings& settings) {
  return settings.savePath + "EssentialGraphGenerationSummary.n" +
         std::to_string(settings.nVars) + ".i" + std::to_string(settings.nItsBetweenSamples) +
         ".txt";
}

}  // namespace mvrcg
