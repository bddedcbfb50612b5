/*
 * Runs the count command level by level and puts the levels together again. A count is first asked
 * for its number of levels, then each level runs as a task that writes a file, and a last command
 * reads the files and prints the whole estimate. The first test compares that output with one
 * undivided run; the second fixes the exit status and message for files that do not belong
 * together and for options that do not. The files live in a scratch folder, and the tasks must
 * have written them before they are combined.
 */
#include "counting/level_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "counting/count_outcome.hpp"
#include "counting/count_run.hpp"
#include "support/scratch_folder.hpp"

namespace mvrcg {
namespace {

using testing::count;

// Standard output without its last line, the time, which differs between runs.
std::string withoutTime(const std::string& out) {
  // Without a "time: " in the text, rfind gives npos and substr returns all of it, so a failed
  // run's output is compared whole.
  const std::size_t last = out.rfind("time: ");
  return out.substr(0, last);
}

// The temporary stream closes at the end of the statement, so the text is written out before a
// command opens the file.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The levels of one count run as tasks, each its own process's worth, in any order, and combined:
// the same estimate, levels and table as the count in one process, for a count and a share.
TEST(LevelTasks, CombineToTheEstimateOfOneProcess) {
  testing::ScratchFolder scratch("level-tasks");
  // The second count sets share, kernel and generator too: the combining command is given nothing
  // but paths, so these settings have to come back out of the files for the outputs to agree.
  const std::vector<std::vector<std::string>> counts = {
      {"--seed", "21", "--threads", "2", "--rel-error", "0.1", "5"},
      {"--seed", "5", "--threads", "3", "--rel-error", "0.1", "--share", "undirected_only",
       "--kernel", "mixed", "--generator", "rand", "5"},
  };
  for (const auto& settings : counts) {
    const testing::CountOutcome whole = count(settings);
    ASSERT_EQ(whole.status, 0) << whole.err;
    auto asked = settings;
    asked.insert(asked.begin(), "--levels");
    const testing::CountOutcome levels = count(asked);
    ASSERT_EQ(levels.status, 0) << levels.err;
    const std::size_t n = std::stoul(levels.out);
    // stoul stops at the first character that is no digit; comparing the whole output shows that
    // the number is all that was printed.
    ASSERT_EQ(levels.out, std::to_string(n) + "\n");
    ASSERT_GE(n, 2u);
    std::vector<std::string> combine = {"--combine"};
    // Counting down hands the files over last level first: with three levels, level-3, level-2,
    // level-1. The unsigned k ends the loop at 0 and does not wrap.
    for (std::size_t k = n; k >= 1; --k) {
      const std::string path = (scratch.path() / ("level-" + std::to_string(k))).string();
      auto task = settings;
      task.insert(task.begin(), {"--level", std::to_string(k), "--output", path});
      const testing::CountOutcome ran = count(task);
      ASSERT_EQ(ran.status, 0) << ran.err;
      EXPECT_NE(ran.out.find("written: " + path + "\n"), std::string::npos) << ran.out;
      combine.push_back(path);
    }
    const testing::CountOutcome combined = count(combine);
    ASSERT_EQ(combined.status, 0) << combined.err;
    EXPECT_EQ(withoutTime(combined.out), withoutTime(whole.out));

    // A level file reads back to the text it was written from.
    const auto read = readLevelFile(combine[1]);
    // The message after << is evaluated just when the assertion fails, so std::get<Problem> does
    // not throw on a file that was read well.
    ASSERT_TRUE(std::holds_alternative<LevelResult>(read)) << describe(std::get<Problem>(read));
    EXPECT_EQ(levelFileText(std::get<LevelResult>(read)), testing::readFile(combine[1]));
  }
}

TEST(LevelTasks, RefuseFilesOfOtherCountsAndWrongCommandLines) {
  testing::ScratchFolder scratch("level-refusals");
  const auto path = [&](const std::string& name) { return (scratch.path() / name).string(); };
  const std::vector<std::string> base = {"--threads", "1", "--rel-error", "0.2", "4"};
  // Writes one level of the small count to the named file; extra carries the seed and whatever
  // else should set this count apart.
  const auto task = [&](std::vector<std::string> extra, const std::string& level,
                        const std::string& file) {
    extra.insert(extra.end(), {"--level", level, "--output", path(file)});
    extra.insert(extra.end(), base.begin(), base.end());
    return count(extra);
  };
  // a1 and a2 are levels of one count; b2 differs from it in the seed and c2 in the kernel, so
  // each refusal below has a single cause.
  ASSERT_EQ(task({"--seed", "3"}, "1", "a1").status, 0);
  ASSERT_EQ(task({"--seed", "3"}, "2", "a2").status, 0);
  ASSERT_EQ(task({"--seed", "4"}, "2", "b2").status, 0);
  ASSERT_EQ(task({"--seed", "3", "--kernel", "mixed"}, "2", "c2").status, 0);
  const std::size_t levels = std::stoul(
      count({"--levels", "--seed", "3", "--threads", "1", "--rel-error", "0.2", "4"}).out);
  writeFile(path("broken"), "mvrcg-count level 1\nnodes: 4\n");
  writeFile(path("other"), "mvrcg-count level 2\n");

  const struct {
    std::vector<std::string> files;
    std::string problem;
  } files[] = {
      {{"a1", "b2"},
       "cannot combine " + path("a1") + " and " + path("b2") +
           ": they are levels of different counts (seed 3 and 4)"},
      {{"a1", "c2"},
       "cannot combine " + path("a1") + " and " + path("c2") +
           ": they are levels of different counts (kernel local and mixed)"},
      {{"a1", "a1"}, "level 1 is given twice: " + path("a1") + " and " + path("a1")},
      {{"a2"}, "level 1 of " + std::to_string(levels) + " is missing"},
      {{"broken"}, path("broken") + ":3: a level file has 19 lines, this one 2"},
      {{"other"},
       path("other") +
           ":1: not a level file of mvrcg-count (its first line is not \"mvrcg-count level 1\")"},
      {{"none"}, "cannot read " + path("none") + ": No such file or directory"},
  };
  for (const auto& c : files) {
    std::vector<std::string> arguments = {"--combine"};
    for (const auto& file : c.files) arguments.push_back(path(file));
    const testing::CountOutcome outcome = count(arguments);
    // Status 1 stands for files that cannot be combined, 2 further down for a wrong command line.
    // Standard output stays empty, so no partial estimate is taken for a result.
    EXPECT_EQ(outcome.status, 1) << c.problem;
    EXPECT_EQ(outcome.err, "mvrcg-count: " + c.problem + "\n");
    EXPECT_EQ(outcome.out, "");
  }

  // Where --combine meets another option, a1 is a good level file, so the refusal comes from the
  // option alone.
  const struct {
    std::vector<std::string> arguments;
    std::string problem;
  } commands[] = {
      {{"--level", "1", "--output", path("x"), "4"},
       "--level needs --seed: every task of a count must draw the same levels"},
      {{"--levels", "4"}, "--levels needs --seed: every task of a count must draw the same levels"},
      {{"--seed", "1", "--level", "1", "4"}, "--level needs --output FILE"},
      {{"--seed", "1", "--output", path("x"), "4"}, "--output needs --level K"},
      {{"--seed", "1", "--levels", "--level", "1", "--output", path("x"), "4"},
       "--levels takes neither --level nor --output"},
      {{"--combine", "--seed", "1", path("a1")},
       "--combine takes the count's settings from its files, and no other option but --quiet"},
      {{"--combine", "--threads", "3", path("a1")},
       "--combine takes the count's settings from its files, and no other option but --quiet"},
      {{"--combine"}, "--combine needs the level files"},
      {{"--level", "0", "4"}, "--level takes a whole number of at least 1, not '0'"},
  };
  for (const auto& c : commands) {
    const testing::CountOutcome outcome = count(c.arguments);
    EXPECT_EQ(outcome.status, 2) << c.problem;
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), "mvrcg-count: " + c.problem);
  }
  // One level past the last is well formed as an option and can be refused just against the
  // count's own number of levels, yet it ends with status 2 like the other wrong command lines.
  const testing::CountOutcome beyond = task({"--seed", "3"}, std::to_string(levels + 1), "z");
  EXPECT_EQ(beyond.status, 2);
  EXPECT_EQ(beyond.err, "mvrcg-count: --level " + std::to_string(levels + 1) + ": the count has " +
                            std::to_string(levels) + " levels\n");
}

}  // namespace
}  // namespace mvrcg
