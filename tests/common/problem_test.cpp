#include "common/problem.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace mvrcg {
namespace {

TEST(FileError, IsDescribedByWhereTheFileFailed) {
  const struct {
    FileError error;
    const char* text;
  } cases[] = {
      {{FileAccess::Write, "out/a.eNet", 0, "No space left on device"},
       "cannot write out/a.eNet: No space left on device"},
      {{FileAccess::Read, "out/a.eNet", 0, "No such file or directory"},
       "cannot read out/a.eNet: No such file or directory"},
      {{FileAccess::Read, "out/a.eNet", 3, "cell [1][2] is '7', not an edge code"},
       "out/a.eNet:3: cell [1][2] is '7', not an edge code"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.error), c.text);
}

TEST(FileError, TakesTheSystemsReasonFromErrno) {
  errno = ENOENT;
  EXPECT_EQ(readErrorFromErrno("x"),
            (FileError{FileAccess::Read, "x", 0, "No such file or directory"}));
  errno = EACCES;
  EXPECT_EQ(writeErrorFromErrno("y"), (FileError{FileAccess::Write, "y", 0, "Permission denied"}));
}

}  // namespace
}  // namespace mvrcg
