/*
 * Words a Problem as a message and builds file problems from errno.
 */
#include "common/problem.hpp"

#include <cerrno>
#include <cstring>

namespace mvrcg {

std::string describe(const Problem& problem) {
  if (problem.where.empty()) return problem.what;
  if (problem.line > 0)
    return problem.where + ":" + std::to_string(problem.line) + ": " + problem.what;
  if (problem.kind == ProblemKind::Read)
    return "cannot read " + problem.where + ": " + problem.what;
  if (problem.kind == ProblemKind::Write)
    return "cannot write " + problem.where + ": " + problem.what;
  return problem.where + ": " + problem.what;
}

// Call it straight after the failure, since later library calls may overwrite errno.
Problem readProblemFromErrno(const std::string& path) {
  return {ProblemKind::Read, path, 0, std::strerror(errno)};
}

Problem writeProblemFromErrno(const std::string& path) {
  return {ProblemKind::Write, path, 0, std::strerror(errno)};
}

}  // namespace mvrcg
