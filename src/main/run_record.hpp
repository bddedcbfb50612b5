#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graph/text_file.hpp"
#include "main/options.hpp"

namespace mvrcg {

// What the run record tells about one chain of the run.
struct ChainRecord {
  std::uint32_t id = 0;
  std::uint32_t seed = 0;
  std::int64_t samplesWritten = 0;
};

// Everything needed to repeat a run exactly and to find all of its files.
struct RunRecord {
  std::vector<std::string> arguments;  // as given, without the program name
  RunSettings settings;
  std::uint32_t runSeed = 0;  // the seed of chain 0 of the family, given or from the clock
  bool seedFromClock = false;
  std::vector<ChainRecord> chains;
};

// The record as JSON. Its "recordFormat" number grows when a member changes meaning; readers
// ignore members they do not know, so new members need no new number.
std::string runRecordText(const RunRecord& record);

// Writes the record beside the samples, at runRecordPath.
std::optional<FileError> writeRunRecord(const RunRecord& record);

}  // namespace mvrcg
