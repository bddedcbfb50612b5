/*
 * Checks the names that a run gives its files, which are built from the settings and a chain id,
 * and the two ways back from a name: telling whether a temporary file belongs to a run, and
 * finding the save path beside a record that was moved. savePath is a plain prefix glued to each
 * name, so a folder needs its own trailing slash. The tests compare names alone and create no
 * files. Finished runs are found again by these names, so a changed expectation here means that
 * older files are no longer matched.
 */
#include "run/run_files.hpp"

#include <gtest/gtest.h>

#include <set>

namespace mvrcg {
namespace {

// Fixes n_samples at 250, so the sample indices of a run go from 0 to 249. The defaults give a
// single chain with id 0, whose names carry no chain part.
RunSettings settingsOf(std::int32_t nVars, std::int32_t nIts, std::string savePath,
                       std::uint32_t chains = 1, std::uint32_t firstChainId = 0) {
  RunSettings settings;
  settings.nVars = nVars;
  settings.nItsBetweenSamples = nIts;
  settings.nSamples = 250;
  settings.savePath = std::move(savePath);
  settings.chains = chains;
  settings.firstChainId = firstChainId;
  return settings;
}

// Sample paths and summary paths spell the same numbers differently, "it10" in one and "i10" in
// the other. Chain 0 leaves its id out; another id is written between the run shape and the rest
// of the name.
TEST(RunFiles, NamesEveryFileOfAChain) {
  const struct {
    const char* label;
    RunSettings settings;
    std::uint32_t chainId;
    std::int32_t sample;
    const char* samplePath;
    const char* summaryPath;
  } cases[] = {
      {"chain 0 keeps the historical names", settingsOf(5, 10, "out/"), 0, 249,
       "out/essCG.n5.it10.sample249.eNet", "out/EssentialGraphGenerationSummary.n5.i10.txt"},
      {"other chains name their id", settingsOf(5, 10, "out/"), 1, 0,
       "out/essCG.n5.it10.chain1.sample0.eNet",
       "out/EssentialGraphGenerationSummary.n5.i10.chain1.txt"},
      {"the largest id", settingsOf(5, 10, ""), 4294967295u, 3,
       "essCG.n5.it10.chain4294967295.sample3.eNet",
       "EssentialGraphGenerationSummary.n5.i10.chain4294967295.txt"},
      {"the prefix is glued on, negatives in plain decimal", settingsOf(-1, -2, "run"), 12, 7,
       "runessCG.n-1.it-2.chain12.sample7.eNet",
       "runEssentialGraphGenerationSummary.n-1.i-2.chain12.txt"},
  };
  for (const auto& c : cases) {
    // The pattern is made once for a chain and then asked for the path of each sample index, so
    // the index is the part that varies last in the name.
    EXPECT_EQ(samplePathPattern(c.settings, c.chainId).path(c.sample), c.samplePath) << c.label;
    EXPECT_EQ(summaryFilePath(c.settings, c.chainId), c.summaryPath) << c.label;
  }
}

// The record's name holds the first and the last id of the run. Eight chains from id 16 end at 16
// + 8 - 1 = 23, which gives "chain16-23"; a single chain gives its id alone, or nothing for id 0.
TEST(RunFiles, NamesTheRunRecordAfterItsChains) {
  const struct {
    RunSettings settings;
    const char* path;
  } cases[] = {
      {settingsOf(5, 10, "out/"), "out/essCG.n5.it10.run.json"},
      {settingsOf(5, 10, "out/", 1, 3), "out/essCG.n5.it10.chain3.run.json"},
      {settingsOf(5, 10, "out/", 3), "out/essCG.n5.it10.chain0-2.run.json"},
      {settingsOf(5, 10, "out/", 8, 16), "out/essCG.n5.it10.chain16-23.run.json"},
  };
  for (const auto& c : cases) EXPECT_EQ(runRecordPath(c.settings), c.path);
}

TEST(RunFiles, NoTwoChainsRunShapesOrKindsOfFileShareAName) {
  // Numbers chosen so that gluing them together without separators would collide: n 1 it 11
  // against n 11 it 1, chain 1 sample 12 against chain 11 sample 2, and so on.
  std::set<std::string> paths;
  // Counts the names made, so that the size of the set can be compared with it at the end.
  std::size_t made = 0;
  // insert reports false for a name that is already in the set, which points at the exact name
  // that collided; the sizes alone would only show that one did.
  const auto add = [&](const std::string& path) {
    ++made;
    EXPECT_TRUE(paths.insert(path).second) << path;
  };
  // Each of the four run shapes adds 9 record names and, for each of 6 chain ids, one summary and
  // 6 sample names: 9 + 6 * 7 = 51, so 204 names in all must differ.
  for (const std::int32_t nVars : {1, 11})
    for (const std::int32_t nIts : {1, 11}) {
      for (const std::uint32_t chains : {1u, 2u, 12u})
        for (const std::uint32_t first : {0u, 1u, 11u})
          add(runRecordPath(settingsOf(nVars, nIts, "", chains, first)));
      for (const std::uint32_t id : {0u, 1u, 2u, 11u, 12u, 112u}) {
        const RunSettings settings = settingsOf(nVars, nIts, "");
        add(summaryFilePath(settings, id));
        for (const std::int32_t sample : {0, 1, 2, 11, 12, 112})
          add(samplePathPattern(settings, id).path(sample));
      }
    }
  EXPECT_EQ(paths.size(), made);
}

// A leftover is the full name of one of the run's own files followed by the partial marker and six
// letters or digits. Since the answer may decide what gets removed, a near miss has to be refused.
TEST(RunFiles, KnowsTheTemporaryFilesOfItsOwnRun) {
  // Two chains from id 3 own the ids 3 and 4, and the 250 samples end at index 249. That is why
  // chain 5 is foreign below, and why "sample01" is: the run writes that index as "sample1".
  const RunSettings settings = settingsOf(5, 10, "out/", 2, 3);
  const struct {
    const char* path;
    bool ours;
  } cases[] = {
      {"out/essCG.n5.it10.chain3.sample0.eNet.~mvrcg-partial-a1B2c3", true},
      {"out/essCG.n5.it10.chain4.sample249.eNet.~mvrcg-partial-XXXXXX", true},
      {"out/EssentialGraphGenerationSummary.n5.i10.chain4.txt.~mvrcg-partial-qwerty", true},
      {"out/essCG.n5.it10.chain3-4.run.json.~mvrcg-partial-000000", true},
      {"out/essCG.n5.it10.chain3.sample0.eNet", false},                         // the file itself
      {"out/essCG.n5.it10.chain5.sample0.eNet.~mvrcg-partial-a1B2c3", false},   // another chain
      {"out/essCG.n5.it10.chain3.sample01.eNet.~mvrcg-partial-a1B2c3", false},  // no such index
      {"out/essCG.n5.it10.chain3.samplex.eNet.~mvrcg-partial-a1B2c3", false},
      {"out/essCG.n5.it10.chain3.sample0.eNet.~mvrcg-partial-a1B2c", false},   // not six characters
      {"out/essCG.n5.it11.chain3.sample0.eNet.~mvrcg-partial-a1B2c3", false},  // another run shape
      {"other/essCG.n5.it10.chain3.sample0.eNet.~mvrcg-partial-a1B2c3", false},  // another folder
      {"out/essCG.n5.it10.run.json.~mvrcg-partial-a1B2c3", false},  // another run's record
      {"out/essCG.n5.it10.chain3-4.run.json.tmp-backup", false},    // a user's file
      {"out/essCG.n5.it10.chain3-4.run.json.~mvrcg-partial-a1.2c3",
       false},  // not mkstemp's letters
  };
  for (const auto& c : cases) EXPECT_EQ(isLeftoverOfRun(settings, c.path), c.ours) << c.path;
}

// A record read from anywhere finds its files in its own folder, also a run copied elsewhere
// from the absolute folder it ran in.
TEST(SavePathBesideRecord, TakesTheSavePathAgainstTheRecordsFolder) {
  const struct {
    const char* savePath;
    const char* recordPath;
    const char* beside;
  } cases[] = {
      {"out/", "out/essCG.n5.it10.run.json", "out/"},
      {"out/", "../runs/out/essCG.n5.it10.run.json", "../runs/out/"},
      {"out/", "essCG.n5.it10.run.json", ""},
      {"a/b/run1-", "x/run1-essCG.n5.it10.run.json", "x/run1-"},
      {"", "../r/essCG.n5.it10.run.json", "../r/"},
      {"run1-", "/data/run1-essCG.n5.it10.run.json", "/data/run1-"},
      {"/data/out/", "/data/out/essCG.n5.it10.run.json", "/data/out/"},
      {"/data/out/", "elsewhere/essCG.n5.it10.run.json", "elsewhere/"},
      {"/scratch/run1-", "../copy/run1-essCG.n5.it10.run.json", "../copy/run1-"},
  };
  // The folder comes from the record's path and whatever follows the last slash from the save
  // path: "a/b/run1-" beside "x/run1-essCG.n5.it10.run.json" gives "x/" plus "run1-". A save path
  // that ends in a slash adds nothing, and a record without a folder gives an empty one.
  for (const auto& c : cases)
    EXPECT_EQ(savePathBesideRecord(c.savePath, c.recordPath), c.beside) << c.recordPath;
}

}  // namespace
}  // namespace mvrcg
