/*
 * Looks at the place of the output through stat and access, so nothing is created or changed. The
 * two Problem functions take the folder part of savePath from savePathFolder and treat an empty
 * one as the current directory. The warning looks at the whole savePath instead, since the mistake
 * it tells of lies in the last name.
 */
#include "run/output_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "run/layouts/layout_type.hpp"
#include "run/run_files.hpp"

namespace mvrcg {

std::optional<Problem> missingFolderProblem(const RunSettings& settings) {
  const std::string folder = savePathFolder(settings.savePath);
  // No folder part means the current directory, so there is nothing to look up.
  if (folder.empty()) return std::nullopt;
  const auto problem = [](std::string what) { return problemOf(ProblemKind::Write, what); };
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) {
    if (errno == ENOENT) return problem("the folder " + folder + " does not exist");
    return problem("cannot use the folder " + folder + ": " + std::strerror(errno));
  }
  if (!S_ISDIR(status.st_mode)) return problem(folder + " is not a folder");
  return std::nullopt;
}

std::optional<Problem> unwritableOutputProblem(const RunSettings& settings) {
  const std::string folder = savePathFolder(settings.savePath);
  if (::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0)
    return problemOf(ProblemKind::Write, "cannot write in the folder " +
                                             (folder.empty() ? std::string(".") : folder) + ": " +
                                             std::strerror(errno));
  // Chain ids start at firstChainId: with 4 and two chains, the files of chains 4 and 5 are looked
  // at.
  for (std::uint32_t k = 0; k < settings.chains; ++k) {
    const std::uint32_t id = settings.firstChainId + k;
    std::string paths[2];
    if (layoutType(settings.layout).streamSuffix != nullptr)
      paths[0] = sampleStreamPath(settings, id);
    if (settings.statistics) paths[1] = statisticsTablePath(settings, id);
    // A path left empty belongs to a file this run does not write. One that does not exist yet
    // passes too, as the folder's own check covers creating it.
    for (const std::string& path : paths)
      if (!path.empty() && ::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
        return writeProblemFromErrno(path);
  }
  return std::nullopt;
}

std::optional<std::string> savePathWarning(const RunSettings& settings) {
  const std::string& path = settings.savePath;
  struct stat status {};
  if (path.empty() || path.ends_with('/') || ::stat(path.c_str(), &status) != 0 ||
      !S_ISDIR(status.st_mode))
    return std::nullopt;
  return "savePath \"" + path + "\" is a folder, but savePath is a prefix: the files are named " +
         runRecordPath(settings) + " and so on; \"" + path + "/\" names the folder";
}

}  // namespace mvrcg
