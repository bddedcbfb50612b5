#pragma once

#include <cstdint>
#include <string>

#include "run/run_settings.hpp"

namespace mvrcg {

// Every output file name of a run is composed here, from the run's settings and a chain id.
// Chain 0 keeps the historical names; every other chain puts ".chain<id>" right after the
// settings that all its files share, so that its files sort together and no two chains, run
// shapes or kinds of file can name the same path.

// The sample files of one chain: sample i is written to prefix + i + suffix.
struct SamplePathPattern {
  std::string prefix;
  std::string suffix;

  std::string path(std::int32_t sampleIndex) const;
};

// The folder part of savePath, up to and with its last '/' ("" for a bare prefix, which names
// the working folder), as the user wrote it.
std::string savePathFolder(const std::string& savePath);

SamplePathPattern samplePathPattern(const RunSettings& settings, std::uint32_t chainId);
std::string summaryFilePath(const RunSettings& settings, std::uint32_t chainId);

// The sample stream of one chain in a layout that keeps one, which its type names: ".samples.txt",
// or ".samples.txt.gz" compressed.
std::string sampleStreamPath(const RunSettings& settings, std::uint32_t chainId);

// The statistics table of one chain (--statistics): ".statistics.csv".
std::string statisticsTablePath(const RunSettings& settings, std::uint32_t chainId);

// The lock file of every run of the settings' savePath, n_vars and n_itsBetweenSamples, in
// which each process locks the range of chain ids it writes: ".lock" after "essCG.n<n>.it<i>".
std::string runLockPath(const RunSettings& settings);

// The run record, one per run: it names the run's range of chain ids, so that separate
// processes of one family write records side by side.
std::string runRecordPath(const RunSettings& settings);

// The savePath under which the files of a run lie when its record is read at `recordPath`. All
// files of a run share the record's folder, so savePath is taken against that folder, wherever
// the reader stands and whatever folder savePath names: a relative one is one of the folder the
// run was started in, and an absolute one may be a folder the run has since been copied or moved
// from (a cluster's scratch space). What savePath names beyond its last '/' is kept.
std::string savePathBesideRecord(const std::string& savePath, const std::string& recordPath);

// True when `path` is a temporary file that writing one of the run's files left behind, as a
// kill leaves it: the path of a sample, summary or record file of one of the run's chains, then
// TEMPORARY_MARK and six letters or digits.
bool isLeftoverOfRun(const RunSettings& settings, const std::string& path);

// Removes the temporary files that writes of this run left when it was killed.
void removeLeftoversOfRun(const RunSettings& settings);

}  // namespace mvrcg
