/*
 * Turns a run's settings into output paths, and recognises and deletes temporary files that carry
 * one of those paths as their target. Most names grow from one stem of savePath, variable count,
 * iterations between samples and chain part, to which each kind of file adds its own ending. The
 * cleanup lists the savePath folder and recomputes the names the run would write to compare them
 * with what it finds, so a change to a name here also changes which leftovers are matched.
 */
#include "run/run_files.hpp"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "graph/text_file.hpp"
#include "run/layouts/layout_type.hpp"

namespace mvrcg {

namespace {

// ".chain<id>" for every chain but 0, or ".chain<first>-<last>" for a run of several chains.
std::string chainPart(std::uint32_t firstId, std::uint32_t chains) {
  // Needs chains to be at least 1, since 0 would wrap. First id 4 with 3 chains gives 6, hence
  // ".chain4-6"; a range from 0 keeps its part, as in ".chain0-2".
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

std::string savePathFolder(const std::string& savePath) {
  const std::size_t slash = savePath.rfind('/');
  // The slash is kept so that a file name can be appended directly: "out/a_" gives "out/".
  return slash == std::string::npos ? std::string() : savePath.substr(0, slash + 1);
}

std::string SamplePathPattern::path(std::int32_t sampleIndex) const {
  return prefix + std::to_string(sampleIndex) + suffix;
}

SamplePathPattern samplePathPattern(const RunSettings& settings, std::uint32_t chainId) {
  return {sampleStem(settings, chainId, 1) + ".sample", ".eNet"};
}

std::string summaryFilePath(const RunSettings& settings, std::uint32_t chainId) {
  return settings.savePath + "EssentialGraphGenerationSummary.n" + std::to_string(settings.nVars) +
         ".i" + std::to_string(settings.nItsBetweenSamples) + chainPart(chainId, 1) + ".txt";
}

std::string sampleStreamPath(const RunSettings& settings, std::uint32_t chainId) {
  return sampleStem(settings, chainId, 1) + layoutType(settings.layout).streamSuffix;
}

std::string statisticsTablePath(const RunSettings& settings, std::uint32_t chainId) {
  return sampleStem(settings, chainId, 1) + ".statistics.csv";
}

// The stem of chain 0, which carries no chain part: the settings that all the chains share.
std::string runLockPath(const RunSettings& settings) {
  return sampleStem(settings, 0, 1) + ".lock";
}

std::string runRecordPath(const RunSettings& settings) {
  return sampleStem(settings, settings.firstChainId, settings.chains) + ".run.json";
}

std::string savePathBesideRecord(const std::string& savePath, const std::string& recordPath) {
  const auto folderEnd = [](const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
  };
  // With savePath "/scratch/a_" and a record at "copy/r.run.json" this gives "copy/a_"; a record
  // path without a slash gives just "a_".
  return recordPath.substr(0, folderEnd(recordPath)) + savePath.substr(folderEnd(savePath));
}

bool isLeftoverOfRun(const RunSettings& settings, const std::string& path) {
  constexpr std::string_view MARK = TEMPORARY_MARK;
  constexpr std::size_t RANDOM_PART = TEMPORARY_RANDOM_PART;
  // Keeps the unsigned subtraction below from wrapping on a short path.
  if (path.size() < MARK.size() + RANDOM_PART) return false;
  const std::size_t markAt = path.size() - RANDOM_PART - MARK.size();
  if (path.compare(markAt, MARK.size(), MARK) != 0) return false;
  // mkstemp's letters and digits only.
  for (std::size_t k = path.size() - RANDOM_PART; k < path.size(); ++k)
    if (!std::isalnum(static_cast<unsigned char>(path[k]))) return false;
  const std::string target = path.substr(0, markAt);
  if (target == runRecordPath(settings)) return true;
  for (std::uint32_t k = 0; k < settings.chains; ++k) {
    const std::uint32_t id = settings.firstChainId + k;
    if (target == summaryFilePath(settings, id)) return true;
    const SamplePathPattern samples = samplePathPattern(settings, id);
    // The strict size test demands at least one character of index and stops prefix and suffix
    // from overlapping, so the length computed below cannot wrap.
    if (target.size() <= samples.prefix.size() + samples.suffix.size() ||
        target.rfind(samples.prefix, 0) != 0 || !target.ends_with(samples.suffix))
      continue;
    const std::string index = target.substr(
        samples.prefix.size(), target.size() - samples.prefix.size() - samples.suffix.size());
    // Rebuilding the path from the parsed number rejects spellings the run never writes: "007"
    // parses to 7, whose path differs.
    if (index.find_first_not_of("0123456789") == std::string::npos &&
        samples.path(std::atoi(index.c_str())) == target)
      return true;
  }
  return false;
}

// Call this only while holding the RunLock on these chains, or a temporary file that another
// process is still writing could be deleted.
void removeLeftoversOfRun(const RunSettings& settings) {
  const std::string folder = savePathFolder(settings.savePath);
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    // Built from the folder as savePath spells it, not from entry.path(), whose "./" for a bare
    // prefix would match no composed name.
    const std::string path = folder + entry.path().filename().string();
    if (isLeftoverOfRun(settings, path)) std::filesystem::remove(entry.path(), error);
  }
}

}  // namespace mvrcg
