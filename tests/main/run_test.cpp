/*
 * Drives the whole sampler in process through run(arguments, out, err) and checks its exit status,
 * its console text and the files it leaves behind. The fixture gives each test a fresh folder;
 * runIn points the savePath of a run into a subfolder of it, after which filesIn and readFile
 * inspect the results. Tests of refused or failing runs call run directly with streams of their
 * own.
 */
#include "main/run.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace mvrcg {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk, so comparisons are exact. A file that cannot be
// opened reads as an empty string, not as an error.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class Run : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time in separate processes
    // out of each other's folders.
    folder_ = fs::temp_directory_path() /
              ("mvrcg-run-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an aborted run with the same process id would upset the exact file counts
    // below.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs in `folder_/name/` and returns the exit status.
  int runIn(const std::string& name, std::vector<std::string> arguments) {
    // The sampler does not create the folder of savePath itself, as the test of unwritable files
    // shows, so it has to exist before the run.
    fs::create_directories(folder_ / name);
    // The last argument must be the savePath, and the list must not be empty. savePath works as a
    // plain prefix of the file names, so "" becomes ".../a/" with the closing slash it needs.
    arguments.back() = (folder_ / name).string() + "/" + arguments.back();
    // A test may run several times; clearing the streams leaves the text of the latest run only.
    out_.str("");
    err_.str("");
    return run(arguments, out_, err_);
  }

  std::vector<std::string> filesIn(const std::string& name) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_ / name))
      names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted to make comparisons
    // repeatable.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(Run, WritesTheTranscriptSampleFilesAndSummary) {
  ASSERT_EQ(runIn("a", {"--seed", "42", "5", "10", "250", ""}), 0);
  // With 250 samples a progress line appears after 100 and 200, and none for the remaining 50.
  // Group 1 captures the ratio, which is compared with the summary file further down.
  const std::regex transcript(
      "Running Essential Graph Sampling\n"
      "Sampling 250 nr of Essential MVR-CGs with 5 number of nodes\n"
      "Initializing=>Done\n"
      "100Samples=>Done\n"
      "200Samples=>Done\n"
      "Sampling=>Done\n"
      "Percentage of successful transitions: (0\\.[0-9]{1,6})\n"
      "Calculation time: ([0-9.e-]+) min\n");
  std::smatch match;
  // The match holds iterators into this string, so it needs a name and must outlive the last use
  // of match.
  const std::string console = out_.str();
  ASSERT_TRUE(std::regex_match(console, match, transcript)) << console;
  EXPECT_EQ(err_.str(), "");

  const auto names = filesIn("a");
  // 250 sample files, numbered 0 to 249, and one summary.
  EXPECT_EQ(names.size(), 251u);
  EXPECT_TRUE(fs::exists(folder_ / "a" / "essCG.n5.it10.sample0.eNet"));
  EXPECT_TRUE(fs::exists(folder_ / "a" / "essCG.n5.it10.sample249.eNet"));
  const std::string summary = readFile(folder_ / "a" / "EssentialGraphGenerationSummary.n5.i10.txt");
  EXPECT_TRUE(std::regex_match(
      summary, std::regex("Percentage of successful transitions: " + match[1].str() +
                          "\nCalculation time: [0-9.e-]+ min\n")))
      << summary;
  // The header for 5 nodes is five two-letter names, four commas and a newline: 10 + 4 + 1 = 15
  // characters.
  EXPECT_EQ(readFile(folder_ / "a" / "essCG.n5.it10.sample0.eNet").substr(0, 15),
            "V0,V1,V2,V3,V4\n");
}

TEST_F(Run, SameSeedRepeatsTheRunAndAnotherSeedDoesNot) {
  ASSERT_EQ(runIn("a", {"--seed", "7", "6", "20", "30", ""}), 0);
  ASSERT_EQ(runIn("b", {"--seed", "7", "6", "20", "30", ""}), 0);
  ASSERT_EQ(runIn("c", {"--seed", "8", "6", "20", "30", ""}), 0);
  bool differs = false;
  for (const auto& name : filesIn("a")) {
    // The summary is skipped because it holds the calculation time, which can differ between equal
    // runs. rfind with position 0 tests for a prefix.
    if (name.rfind("essCG", 0) != 0) continue;
    EXPECT_EQ(readFile(folder_ / "a" / name), readFile(folder_ / "b" / name)) << name;
    // One differing sample is enough, since two seeds may still agree on some of the graphs.
    differs = differs || readFile(folder_ / "a" / name) != readFile(folder_ / "c" / name);
  }
  EXPECT_TRUE(differs);
}

TEST_F(Run, ProgressLinesCountFinishedSamples) {
  const struct {
    const char* samples;
    const char* lines;
  } cases[] = {{"99", ""}, {"100", "100Samples=>Done\n"}, {"0", ""}, {"-3", ""}};
  for (const auto& c : cases) {
    ASSERT_EQ(runIn(std::string("p") + c.samples, {"--seed", "1", "3", "1", c.samples, ""}), 0);
    const std::string console = out_.str();
    // 19 is the length of "Initializing=>Done\n", so the text compared starts right after that
    // line and ends before "Sampling=>Done".
    const auto start = console.find("Initializing=>Done\n") + 19;
    EXPECT_EQ(console.substr(start, console.find("Sampling=>Done") - start), c.lines) << c.samples;
  }
  EXPECT_EQ(filesIn("p100").size(), 101u);
  EXPECT_EQ(filesIn("p0"), std::vector<std::string>{"EssentialGraphGenerationSummary.n3.i1.txt"});
}

// Without samples, or without iterations between them, nothing is proposed and the ratio is 0/0.
// The sign of a NaN may be printed or not, hence the optional minus in the pattern.
TEST_F(Run, RatioOfNoProposalsIsNotANumber) {
  for (const auto& arguments : {std::vector<std::string>{"3", "10", "0", ""},
                                std::vector<std::string>{"3", "0", "5", ""}}) {
    ASSERT_EQ(runIn("z" + arguments[1], arguments), 0);
    EXPECT_TRUE(std::regex_search(out_.str(),
                                  std::regex("Percentage of successful transitions: -?nan\n")))
        << out_.str();
  }
  // With 0 iterations the graph never leaves its start, so even the fifth sample is the 3 by 3
  // matrix of zeros.
  EXPECT_EQ(readFile(folder_ / "z0" / "essCG.n3.it0.sample4.eNet"), "V0,V1,V2\n0,0,0\n0,0,0\n0,0,0\n");
}

// Transitions are proposed here but none succeeds, so the ratio prints as 0 and not as nan.
TEST_F(Run, OneNodeRefusesEveryTransition) {
  ASSERT_EQ(runIn("one", {"1", "10", "2", ""}), 0);
  EXPECT_NE(out_.str().find("Percentage of successful transitions: 0\n"), std::string::npos);
  EXPECT_EQ(readFile(folder_ / "one" / "essCG.n1.it10.sample1.eNet"), "V0\n0\n");
}

TEST_F(Run, WrongArgumentCountPrintsTheUsage) {
  for (const auto& arguments :
       {std::vector<std::string>{"5", "10", "250"}, std::vector<std::string>{"5", "10", "250", "a", "b"}}) {
    std::ostringstream out, err;
    EXPECT_EQ(run(arguments, out, err), 0);
    EXPECT_EQ(out.str(),
              "Running Essential Graph Sampling\n\nProgram should be called with 5 arguments: "
              "n_vars n_itsBetweenSamples n_samples savePath\n\n");
    EXPECT_EQ(err.str(), "");
  }
}

// A failed write does not stop the run: sampling goes on to its end, both samples and the summary
// are reported in turn, and only the exit status of 1 tells of the failure.
TEST_F(Run, UnwritableFilesAreReportedAndFailTheRun) {
  const std::string missing = (folder_ / "missing").string() + "/";
  std::ostringstream out, err;
  EXPECT_EQ(run({"--seed", "3", "3", "2", "2", missing}, out, err), 1);
  EXPECT_NE(out.str().find("Sampling=>Done\n"), std::string::npos);
  const std::string expected =
      "mvrcg-sampler: cannot write " + missing + "essCG.n3.it2.sample0.eNet: No such file or directory\n"
      "mvrcg-sampler: cannot write " + missing + "essCG.n3.it2.sample1.eNet: No such file or directory\n"
      "mvrcg-sampler: cannot write " + missing + "EssentialGraphGenerationSummary.n3.i2.txt: No such file or directory\n";
  EXPECT_EQ(err.str(), expected);
}

// The count is refused after the title line and before any file is written. Only the start of the
// message is compared, so the amount named after "needs " is left open.
TEST_F(Run, RefusesNodeCountsThatCannotBeAllocated) {
  const struct {
    const char* nVars;
    const char* message;
  } cases[] = {
      {"-2", "mvrcg-sampler: n_vars must not be negative, got -2\n"},
      {"2000000000", "mvrcg-sampler: n_vars 2000000000 needs "},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(run({c.nVars, "1", "1", (folder_ / "").string()}, out, err), 1);
    EXPECT_EQ(err.str().rfind(c.message, 0), 0u) << err.str();
    EXPECT_EQ(out.str(), "Running Essential Graph Sampling\n");
    EXPECT_TRUE(fs::is_empty(folder_));
  }
}

// A usage error exits with 2, unlike the 1 of a run that fails, and run adds the program name and
// the "(see --help)" hint around the parser's message.
TEST_F(Run, OptionErrorsAndHelp) {
  std::ostringstream out, err;
  EXPECT_EQ(run({"--seed", "x", "3", "1", "1", "o"}, out, err), 2);
  EXPECT_EQ(err.str(),
            "mvrcg-sampler: --seed takes an integer from 0 to 4294967295, not 'x' (see --help)\n");
  std::ostringstream helpOut, helpErr;
  EXPECT_EQ(run({"--help"}, helpOut, helpErr), 0);
  EXPECT_NE(helpOut.str().find("Usage: mvrcg-sampler [--seed N] n_vars"), std::string::npos);
}

}  // namespace
}  // namespace mvrcg
