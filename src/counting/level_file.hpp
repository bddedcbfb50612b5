#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/problem.hpp"
#include "counting/count_estimate.hpp"

namespace mvrcg {

// One level of a count, run as a task of its own (mvrcg-count --level K --output FILE): the
// count's settings, which level of how many, and the level's ratio, so that the levels of one
// count can run on several machines and be combined into the estimate one process would make.
struct LevelResult {
  CountSettings settings;
  std::size_t level = 0;  // from 1
  std::size_t levels = 0;
  LevelRatio ratio;
  double seconds = 0.0;  // the task's time, its pilot runs included
};

// The first line of a level file: its kind and the version of its form.
inline constexpr const char* LEVEL_FILE_TAG = "mvrcg-count level 1";

// The file's text: the tag, then one "name: value" line each, the numbers in full precision so
// that they read back to the same values.
std::string levelFileText(const LevelResult& result);

// Writes the file atomically (a temporary renamed over it), synced.
std::optional<Problem> writeLevelFile(const std::string& path, const LevelResult& result);

// A level file read back strictly: the tag, every line in its place, every value whole.
Result<LevelResult> readLevelFile(const std::string& path);

// The levels of one count in their order, from the files of all of them, each once (`paths`
// names them for the messages); or why they are not: files of different counts (another n,
// seed, set, share, generator, kernel, threads or error), a level missing or given twice.
Result<std::vector<LevelRatio>> levelsOfOneCount(const std::vector<LevelResult>& results,
                                                 const std::vector<std::string>& paths);

}  // namespace mvrcg
