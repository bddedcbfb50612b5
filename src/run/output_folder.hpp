#pragma once

#include <optional>
#include <string>

#include "common/problem.hpp"
#include "run/run_settings.hpp"

namespace mvrcg {

// What a run checks of the place its files go before it touches any of them.

// Why the folder of savePath cannot hold the run's files at all, or none: it does not exist, or
// is no folder.
std::optional<Problem> missingFolderProblem(const RunSettings& settings);

// Why the run cannot write its files there, or none: the folder must take new files (the
// samples, summaries and record are renamed into it), and every stream and statistics table of
// the run's chains that exists already must be writable. Checked before any file is cut or
// replaced, so that a run refused here leaves an earlier run's files as they were.
std::optional<Problem> unwritableOutputProblem(const RunSettings& settings);

// The warning for a savePath that names an existing folder without its '/': savePath is a
// prefix, so the files go beside that folder, under names that start with its name.
std::optional<std::string> savePathWarning(const RunSettings& settings);

}  // namespace mvrcg
