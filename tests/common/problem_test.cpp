/*
 * Checks how a problem becomes one line of text, how the reason for a failed read or write is
 * taken from errno, and how a result gives back either its value or its problem.
 */
#include "common/problem.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace mvrcg {
namespace {

TEST(Problem, IsDescribedByWhereItWentWrong) {
  // The kind gives "cannot write" or "cannot read" just where there is a path and the number after
  // it is 0. With 3 there, the text starts "out/a.eNet:3: " and the verb is dropped; with an empty
  // path the reason stands alone, whatever the kind.
  const struct {
    Problem problem;
    const char* text;
  } cases[] = {
      {{ProblemKind::Write, "out/a.eNet", 0, "No space left on device"},
       "cannot write out/a.eNet: No space left on device"},
      {{ProblemKind::Read, "out/a.eNet", 0, "No such file or directory"},
       "cannot read out/a.eNet: No such file or directory"},
      {{ProblemKind::Read, "out/a.eNet", 3, "cell [1][2] is '7', not an edge code"},
       "out/a.eNet:3: cell [1][2] is '7', not an edge code"},
      {{ProblemKind::Data, "run.json", 0, "no field 'seed'"}, "run.json: no field 'seed'"},
      {{ProblemKind::Argument, "", 0, "n_vars must not be negative, got -1"},
       "n_vars must not be negative, got -1"},
      {{ProblemKind::Read, "", 0, "out/a.csv: line 2: expected 9 whole numbers"},
       "out/a.csv: line 2: expected 9 whole numbers"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.problem), c.text);
}

TEST(Problem, TakesTheSystemsReasonFromErrno) {
  // errno is set directly before the call that reads it, as any library call in between could
  // change it.
  errno = ENOENT;
  EXPECT_EQ(readProblemFromErrno("x"),
            (Problem{ProblemKind::Read, "x", 0, "No such file or directory"}));
  errno = EACCES;
  EXPECT_EQ(writeProblemFromErrno("y"), (Problem{ProblemKind::Write, "y", 0, "Permission denied"}));
}

TEST(Result, HoldsAValueOrTheProblem) {
  const Result<std::string> made = std::string("text");
  ASSERT_TRUE(made);
  EXPECT_EQ(*made, "text");
  EXPECT_EQ(made->size(), 4u);
  Result<std::string> failed = Problem{ProblemKind::Memory, "", 0, "too large"};
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.problem().kind, ProblemKind::Memory);
  EXPECT_EQ(std::move(failed).problem().what, "too large");
}

}  // namespace
}  // namespace mvrcg
