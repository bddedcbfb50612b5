/*
 * Drives run() inside the test process with an argument list and two string streams, then checks
 * the exit status, the console text and the files left on disk. Output is compared across runs
 * that ought to agree: same seed, a family of chains against single runs, one layout against
 * another, a run record against the files it names. The fixture's helpers gather a folder's files
 * into sorted names and name-to-text maps, so whole runs compare with one equality. The lock tests
 * fork children and use pipes to fix the order in which locks are taken and released.
 */
#include "sampler/run.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "chain/chain_seed.hpp"
#include "graph/edge_counts.hpp"
#include "graph/sample_file.hpp"
#include "run/chain_output.hpp"
#include "run/json_reader.hpp"
#include "run/layouts/sample_layout.hpp"
#include "run/run_files.hpp"
#include "run/run_lock.hpp"
#include "run/run_record.hpp"
#include "sampler/sampler_arguments.hpp"
#include "support/scratch_folder.hpp"
#include "support/text_fields.hpp"

namespace mvrcg {
namespace {

namespace fs = std::filesystem;

using testing::readFile;

// Gives each test a scratch folder, under which every runIn name is a separate subfolder. Runs
// given the same name share their files, which several tests rely on.
class Run : public ::testing::Test {
 protected:
  // Runs in `folder_/name/` and returns the exit status.
  int runIn(const std::string& name, std::vector<std::string> arguments) {
    // Creating a folder that already exists is no error, so a test may fill it beforehand or run
    // in it several times.
    fs::create_directories(folder_ / name);
    // The last argument must be the savePath, and the list must not be empty. An empty savePath
    // becomes the subfolder with a closing '/', so files land inside it; "out" becomes the
    // subfolder plus "/out", a prefix for file names.
    arguments.back() = (folder_ / name).string() + "/" + arguments.back();
    // Both streams are emptied first, so they hold the latest run's text alone. A test that needs
    // an earlier run's output must copy it before calling runIn again.
    out_.str("");
    err_.str("");
    return run(arguments, out_, err_);
  }

  // Lists files and subfolders alike, without descending into the latter.
  std::vector<std::string> filesIn(const std::string& name) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_ / name))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order, so the names are sorted before tests compare
    // them with literal lists. Capitals sort first: "Essential..." comes before "essCG...".
    std::sort(names.begin(), names.end());
    return names;
  }

  // The sample files of `name/` whose names start with `prefix`, by name, with their text.
  std::map<std::string, std::string> samplesIn(const std::string& name,
                                               const std::string& prefix = "essCG") const {
    // Equality of two such maps compares the set of file names and every byte of text at once. The
    // ".eNet" condition keeps the record and the lock file out, which also start with "essCG".
    std::map<std::string, std::string> samples;
    for (const auto& file : filesIn(name))
      if (file.rfind(prefix, 0) == 0 && file.ends_with(".eNet"))
        samples[file] = readFile(folder_ / name / file);
    return samples;
  }

  // The first line of a summary file: its ratio, which unlike the time repeats exactly.
  std::string ratioIn(const std::string& name, const std::string& file) const {
    const std::string text = readFile(folder_ / name / file);
    // If the text has no newline, find returns npos and the whole text is returned.
    return text.substr(0, text.find('\n'));
  }

  JsonValue recordIn(const std::string& name, const std::string& file) const {
    return parseJson(readFile(folder_ / name / file));
  }

  // Must be declared before folder_, whose initializer calls scratch_.path(): members are
  // initialized in the order of their declaration.
  testing::ScratchFolder scratch_{"run"};
  fs::path folder_ = scratch_.path();
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(Run, WritesTheTranscriptSampleFilesAndSummary) {
  ASSERT_EQ(runIn("a", {"--seed", "42", "5", "10", "250", ""}), 0);
  // The 250 samples give progress lines at 100 and 200 and none for the last 50. Group 1 captures
  // the ratio for comparison with the summary file; the time varies, so just its form is matched.
  const std::regex transcript(
      "Running Essential Graph Sampling\n"
      "Sampling 250 nr of Essential MVR-CGs with 5 number of nodes\n"
      "Seed: 42\n"
      "Initializing=>Done\n"
      "100Samples=>Done\n"
      "200Samples=>Done\n"
      "Sampling=>Done\n"
      "Percentage of successful transitions: (0\\.[0-9]{1,6})\n"
      "Calculation time: ([0-9.e-]+) min\n");
  std::smatch match;
  // The match results hold iterators into the searched string, so the text needs a named copy that
  // lives until match[1] is read below.
  const std::string console = out_.str();
  ASSERT_TRUE(std::regex_match(console, match, transcript)) << console;
  EXPECT_EQ(err_.str(), "");

  const auto names = filesIn("a");
  // 250 sample files, the summary and the run record.
  EXPECT_EQ(names.size(), 252u);
  EXPECT_TRUE(fs::exists(folder_ / "a" / "essCG.n5.it10.run.json"));
  EXPECT_TRUE(fs::exists(folder_ / "a" / "essCG.n5.it10.sample0.eNet"));
  EXPECT_TRUE(fs::exists(folder_ / "a" / "essCG.n5.it10.sample249.eNet"));
  const std::string summary =
      readFile(folder_ / "a" / "EssentialGraphGenerationSummary.n5.i10.txt");
  // The ratio in the summary must be the one captured from the console, so it is built into the
  // pattern.
  EXPECT_TRUE(std::regex_match(
      summary, std::regex("Percentage of successful transitions: " + match[1].str() +
                          "\nCalculation time: [0-9.e-]+ min\n")))
      << summary;
  // The header "V0,V1,V2,V3,V4" has 14 characters, and the newline makes 15.
  EXPECT_EQ(readFile(folder_ / "a" / "essCG.n5.it10.sample0.eNet").substr(0, 15),
            "V0,V1,V2,V3,V4\n");
}

TEST_F(Run, SameSeedRepeatsTheRunAndAnotherSeedDoesNot) {
  ASSERT_EQ(runIn("a", {"--seed", "7", "6", "20", "30", ""}), 0);
  ASSERT_EQ(runIn("b", {"--seed", "7", "6", "20", "30", ""}), 0);
  ASSERT_EQ(runIn("c", {"--seed", "8", "6", "20", "30", ""}), 0);
  // The count comes first because two empty maps would also compare equal.
  EXPECT_EQ(samplesIn("a").size(), 30u);
  EXPECT_EQ(samplesIn("a"), samplesIn("b"));
  EXPECT_NE(samplesIn("a"), samplesIn("c"));
}

TEST_F(Run, ProgressLinesCountFinishedSamples) {
  // The cases lie on both sides of the first multiple of 100, with zero and a negative count,
  // which must also finish with status 0.
  const struct {
    const char* samples;
    const char* lines;
  } cases[] = {{"99", ""}, {"100", "100Samples=>Done\n"}, {"0", ""}, {"-3", ""}};
  for (const auto& c : cases) {
    ASSERT_EQ(runIn(std::string("p") + c.samples, {"--seed", "1", "3", "1", c.samples, ""}), 0);
    const std::string console = out_.str();
    // 19 is the length of "Initializing=>Done" with its newline, so start is where the first
    // progress line would be. With no progress lines, "Sampling=>Done" begins right there and the
    // extracted text is empty.
    const auto start = console.find("Initializing=>Done\n") + 19;
    EXPECT_EQ(console.substr(start, console.find("Sampling=>Done") - start), c.lines) << c.samples;
  }
  EXPECT_EQ(filesIn("p100").size(), 102u);
  // A run without samples still writes its summary and its record.
  EXPECT_EQ(filesIn("p0"), (std::vector<std::string>{"EssentialGraphGenerationSummary.n3.i1.txt",
                                                     "essCG.n3.it1.run.json"}));
}

TEST_F(Run, RatioOfNoProposalsIsNotANumber) {
  // The number of proposals is the product of the two counts, so a zero in either place, 10 times
  // 0 or 0 times 5, leaves the ratio as 0/0.
  for (const auto& arguments : {std::vector<std::string>{"3", "10", "0", ""},
                                std::vector<std::string>{"3", "0", "5", ""}}) {
    // The folder is named after n_itsBetweenSamples: "z10" for the first case and "z0" for the
    // second.
    ASSERT_EQ(runIn("z" + arguments[1], arguments), 0);
    // The sign is optional because the sign printed for a NaN from 0/0 differs between platforms.
    EXPECT_TRUE(
        std::regex_search(out_.str(), std::regex("Percentage of successful transitions: -?nan\n")))
        << out_.str();
  }
  // With no transitions between samples, even the last of the five is still the starting graph,
  // which has no edges.
  EXPECT_EQ(readFile(folder_ / "z0" / "essCG.n3.it0.sample4.eNet"),
            "V0,V1,V2\n0,0,0\n0,0,0\n0,0,0\n");
}

TEST_F(Run, OneNodeRefusesEveryTransition) {
  ASSERT_EQ(runIn("one", {"1", "10", "2", ""}), 0);
  // Here 20 proposals are made and none accepted, so the ratio is a true 0 and not a NaN. The
  // newline in the searched text keeps a value such as 0.5 from matching.
  EXPECT_NE(out_.str().find("Percentage of successful transitions: 0\n"), std::string::npos);
  EXPECT_EQ(readFile(folder_ / "one" / "essCG.n1.it10.sample1.eNet"), "V0\n0\n");
}

// The usage as it always was, but with status 2: a run that never started is no success.
TEST_F(Run, WrongArgumentCountPrintsTheUsage) {
  // Three and five positional arguments, one fewer and one more than the four names in the usage.
  // run is called directly because runIn would rewrite the last of them.
  for (const auto& arguments : {std::vector<std::string>{"5", "10", "250"},
                                std::vector<std::string>{"5", "10", "250", "a", "b"}}) {
    std::ostringstream out, err;
    EXPECT_EQ(run(arguments, out, err), 2);
    EXPECT_EQ(out.str(),
              "Running Essential Graph Sampling\n\nProgram should be called with 5 arguments: "
              "n_vars n_itsBetweenSamples n_samples savePath\n\n");
    EXPECT_EQ(err.str(), "mvrcg-sampler: run 'mvrcg-sampler --help' for the options\n");
  }
}

// A savePath whose folder cannot take files is refused before anything is computed, in every
// layout.
TEST_F(Run, AFolderThatCannotTakeFilesIsRefusedAtOnce) {
  // This folder must not exist, so the test calls run itself: runIn would create it.
  const std::string missing = (folder_ / "missing").string() + "/";
  for (const char* layout : {"files", "stream"}) {
    std::ostringstream out, err;
    EXPECT_EQ(run({"--seed", "3", "--layout", layout, "3", "2", "2", missing}, out, err), 1);
    // The banner is the only output: the refusal comes before the line that announces the
    // sampling.
    EXPECT_EQ(out.str(), "Running Essential Graph Sampling\n") << layout;
    EXPECT_EQ(err.str(), "mvrcg-sampler: the folder " + missing + " does not exist\n") << layout;
  }
}

// One process per chain: while another process holds the lock on some of a run's chains, the
// run is refused, naming the holder and the first chain it holds, and writes nothing; a run of
// other chains of the same settings goes on beside it. (Record locks never stop the process
// that holds them, so the holder here is a child.)
TEST_F(Run, AProcessThatWritesSomeOfTheChainsRefusesTheRun) {
  // The child takes its lock before the first runIn call, so the folder for the lock file has to
  // be made here.
  fs::create_directories(folder_ / "locked");
  RunSettings settings;
  settings.nVars = 3;
  settings.nItsBetweenSamples = 2;
  settings.savePath = (folder_ / "locked").string() + "/";
  // The holder claims chains 2 and 3. Its node count and iteration count match the runs below, so
  // they all meet at the same lock file.
  settings.firstChainId = 2;
  settings.chains = 2;
  int ready[2];
  // The child sends one byte once it has tried the lock. Without this the parent could start its
  // run before the lock is held, and the run would succeed.
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // The variable has to stay in scope while the child pauses, since the lock belongs to the
    // object in it.
    const auto held = RunLock::take(settings);
    const char taken = std::holds_alternative<RunLock>(held) ? 'y' : 'n';
    if (::write(ready[1], &taken, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char taken = 0;
  ASSERT_EQ(::read(ready[0], &taken, 1), 1);
  ASSERT_EQ(taken, 'y');
  const std::string lockPath = settings.savePath + "essCG.n3.it2.lock";
  // "--chains 4" means chains 0 to 3, of which 2 is the first one held; "--chain-id 3" asks for
  // chain 3 alone. The expected messages therefore name chain 2 and chain 3.
  for (const auto& chains :
       {std::vector<std::string>{"--chains", "4"}, std::vector<std::string>{"--chain-id", "3"}}) {
    std::vector<std::string> arguments = chains;
    arguments.insert(arguments.end(), {"--seed", "3", "3", "2", "5", ""});
    EXPECT_EQ(runIn("locked", arguments), 1) << chains[0];
    EXPECT_EQ(err_.str(), "mvrcg-sampler: the run is in use by process " + std::to_string(holder) +
                              ", which writes chain " + (chains[0] == "--chains" ? "2" : "3") +
                              " (its lock is on " + lockPath + ")\n");
  }
  // The lock file is the holder's own; neither refused run added a record, a summary or a sample.
  EXPECT_EQ(filesIn("locked"), std::vector<std::string>{"essCG.n3.it2.lock"});
  // Chains 0 and 1 are no chain of the holder's.
  EXPECT_EQ(runIn("locked", {"--chains", "2", "--seed", "3", "3", "2", "5", ""}), 0) << err_.str();
  EXPECT_TRUE(fs::exists(lockPath)) << "removed while the holder still holds it";
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  // The next run that can lock the whole file removes it.
  EXPECT_EQ(runIn("locked", {"--chain-id", "2", "--seed", "3", "3", "2", "5", ""}), 0)
      << err_.str();
  // SIGKILL gives the holder no chance to clean up, so its file outlives it while the system drops
  // its lock. Waiting for the child first makes sure that has happened before the last run starts.
  EXPECT_FALSE(fs::exists(lockPath));
}

// Runs of one chain each that end at the same moment: the last of them to leave removes the lock
// file, however their ends interleave (each child holds its chain until all hold theirs, then
// all let go at once when the parent closes the pipe they wait on).
TEST_F(Run, RunsThatEndTogetherLeaveNoLockFile) {
  fs::create_directories(folder_ / "together");
  const std::string lockPath = (folder_ / "together" / "essCG.n3.it2.lock").string();
  constexpr int CHAINS = 8;
  // The order in which the children leave is up to the scheduler, so many rounds are run to meet
  // different interleavings.
  for (int round = 0; round < 40; ++round) {
    // Children report on ready that they have tried their lock; the parent releases them through
    // go.
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int chain = 0; chain < CHAINS; ++chain) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      // The child has to close its copy of the write end of go. End of file arrives only when
      // every copy is closed, so an open one would leave the children waiting on each other.
      if (child == 0) {
        ::close(go[1]);
        RunSettings settings;
        settings.nVars = 3;
        settings.nItsBetweenSamples = 2;
        settings.savePath = (folder_ / "together").string() + "/";
        settings.firstChainId = static_cast<std::uint32_t>(chain);
        {
          // The inner block ends the lock object's life before _exit, which runs no destructors.
          // Without the block, the release that this test is about would not take place.
          const auto held = RunLock::take(settings);
          const char taken = std::holds_alternative<RunLock>(held) ? 'y' : 'n';
          char wait = 0;
          // A read of 0 bytes is the expected end of file after the parent closes go; only a
          // negative result is a failure.
          if (::write(ready[1], &taken, 1) != 1 || ::read(go[0], &wait, 1) < 0) ::_exit(1);
        }
        ::_exit(0);
      }
      children.push_back(child);
    }
    ::close(go[0]);
    ::close(ready[1]);
    // Eight bytes, one from each child, show that all locks are held at once. The parent has
    // closed its own write end of ready, so if a child dies early the read returns 0 and the test
    // fails instead of hanging.
    for (int chain = 0; chain < CHAINS; ++chain) {
      char taken = 0;
      ASSERT_EQ(::read(ready[0], &taken, 1), 1);
      EXPECT_EQ(taken, 'y') << "round " << round;
    }
    ::close(ready[0]);
    ::close(go[1]);
    for (const pid_t child : children) {
      int status = 0;
      ::waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
    // Stops at the first leftover, because a file from this round would spoil the check in the
    // next one.
    ASSERT_FALSE(fs::exists(lockPath)) << "left behind in round " << round;
  }
}

// The stream layouts and the statistics table hold the graphs of the per-sample files of the
// same seed, and the table counts them as the graph layer does.
TEST_F(Run, StreamsAndTablesHoldTheGraphsOfTheSampleFiles) {
  ASSERT_EQ(runIn("files", {"--seed", "11", "--chains", "2", "6", "7", "120", ""}), 0);
  for (const char* layout : {"stream", "stream.gz"}) {
    // The folder carries the layout's name. The seed, chains and counts must equal those of the
    // "files" run, or the graphs would have no reason to agree.
    ASSERT_EQ(runIn(layout, {"--seed", "11", "--chains", "2", "--layout", layout, "--statistics",
                             "6", "7", "120", ""}),
              0);
    auto read = readRunRecord((folder_ / layout / "essCG.n6.it7.chain0-1.run.json").string());
    // The message is evaluated only when the assertion fails, and only then does the variant hold
    // a Problem; std::get would throw otherwise.
    ASSERT_TRUE(std::holds_alternative<RunRecord>(read)) << describe(std::get<Problem>(read));
    const RunRecord& record = std::get<RunRecord>(read);
    for (const auto& chain : record.chains) {
      ChainSampleReader samples(record.settings, chain.id, 120);
      const auto rows = testing::linesOf(readFile(statisticsTablePath(record.settings, chain.id)));
      // One header row and 120 sample rows, so sample k stands in row k + 1.
      ASSERT_EQ(rows.size(), 121u);
      EXPECT_EQ(rows[0] + "\n", statisticsHeader());
      const SamplePathPattern files = samplePathPattern(record.settings, chain.id);
      for (std::int64_t k = 0; k < 120; ++k) {
        SampleRead sample = samples.next();
        ASSERT_TRUE(std::holds_alternative<NumberedGraph>(sample)) << layout;
        const GraphMatrix& graph = std::get<NumberedGraph>(sample).graph;
        // The pattern builds a path in the stream run's own folder. Just the file name is kept, to
        // find the same chain and sample in "files".
        const std::string fileName =
            fs::path(files.path(static_cast<std::int32_t>(k))).filename().string();
        EXPECT_EQ(matrixText(graph), readFile(folder_ / "files" / fileName)) << layout << k;
        std::string row;
        // Seven transitions precede each sample, so the column counts up from 7 at k = 0 to 840 at
        // k = 119.
        appendStatisticsRow(row, chain.id, k, 7 * (k + 1), graph);
        EXPECT_EQ(rows[static_cast<std::size_t>(k) + 1] + "\n", row);
        const EdgeCounts counts = edgeCounts(graph);
        EXPECT_EQ(counts.adjacencies, counts.undirected + counts.directed + counts.bidirected);
      }
      // The reader must report the end right after the 120th graph, so a surplus sample would fail
      // here.
      EXPECT_TRUE(std::holds_alternative<EndOfSamples>(samples.next()));
    }
  }
}

TEST_F(Run, RefusesNodeCountsThatCannotBeAllocated) {
  // 2000000000 still fits a 32-bit signed integer, so it passes as a number and is refused for
  // memory. The sizes depend on the machine and are matched as digits.
  const struct {
    const char* chains;
    const char* nVars;
    std::regex message;
  } cases[] = {
      {"1", "-2", std::regex("mvrcg-sampler: n_vars must not be negative, got -2\n")},
      {"1", "2000000000",
       std::regex("mvrcg-sampler: the graphs of 1 chain on 2000000000 nodes need [0-9]+ MiB, more "
                  "than the [0-9]+ MiB of memory available\n")},
      // Over 2 GB of graphs and sample text per chain: 4096 chains fit no machine.
      {"4096", "10000",
       std::regex("mvrcg-sampler: the graphs of 4096 chains on 10000 nodes need [0-9]+ MiB, more "
                  "than the [0-9]+ MiB of memory available\n")},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    // Appending an empty path adds a closing separator, so the savePath names the existing folder
    // and cannot itself be the cause of the refusal.
    EXPECT_EQ(run({"--chains", c.chains, c.nVars, "1", "1", (folder_ / "").string()}, out, err), 1);
    EXPECT_TRUE(std::regex_match(err.str(), c.message)) << err.str();
    EXPECT_EQ(out.str(), "Running Essential Graph Sampling\n");
    EXPECT_TRUE(fs::is_empty(folder_));
  }
}

TEST_F(Run, OptionErrorsAndHelp) {
  std::ostringstream out, err;
  // Errors in the options end with status 2, while the refusals of well-formed arguments above end
  // with 1.
  EXPECT_EQ(run({"--seed", "x", "3", "1", "1", "o"}, out, err), 2);
  EXPECT_EQ(err.str(),
            "mvrcg-sampler: --seed takes an integer from 0 to 4294967295, not 'x' (see --help)\n");
  std::ostringstream misplacedOut, misplacedErr;
  EXPECT_EQ(run({"5", "10", "250", "out/", "--seed", "3"}, misplacedOut, misplacedErr), 2);
  EXPECT_EQ(misplacedErr.str(),
            "mvrcg-sampler: option '--seed' after the positional arguments: "
            "options come before n_vars (see --help)\n");
  // Help is its own text alone, without the banner of a run.
  std::ostringstream helpOut, helpErr;
  EXPECT_EQ(run({"--help"}, helpOut, helpErr), 0);
  EXPECT_EQ(helpOut.str(), helpText());
  EXPECT_EQ(helpErr.str(), "");
}

// Negative counts run as zero, as they always have, but each is told of once.
TEST_F(Run, WarnsOfNegativeCounts) {
  ASSERT_EQ(runIn("negative", {"--seed", "1", "3", "-10", "-20", ""}), 0);
  EXPECT_EQ(err_.str(),
            "mvrcg-sampler: warning: n_itsBetweenSamples -10 is negative: no transitions are made\n"
            "mvrcg-sampler: warning: n_samples -20 is negative: no samples are taken\n");
  // The transcript repeats the count as given, -20, although the run treats it as zero.
  EXPECT_NE(out_.str().find("Sampling -20 nr of Essential MVR-CGs with 3 number of nodes\n"),
            std::string::npos);
  EXPECT_EQ(filesIn("negative").size(), 2u);  // the summary and the record
}

TEST_F(Run, ChainZeroOfAFamilyIsTheSingleRunOfItsSeed) {
  ASSERT_EQ(runIn("single", {"--seed", "42", "5", "10", "120", ""}), 0);
  ASSERT_EQ(runIn("family", {"--seed", "42", "--chains", "3", "5", "10", "120", ""}), 0);
  const auto single = samplesIn("single");
  ASSERT_EQ(single.size(), 120u);
  // Chain 0 has no chain part in its file names, so this prefix leaves out names such as
  // "essCG.n5.it10.chain1.sample0.eNet".
  const auto family = samplesIn("family", "essCG.n5.it10.sample");
  EXPECT_EQ(family, single);
  EXPECT_EQ(ratioIn("family", "EssentialGraphGenerationSummary.n5.i10.txt"),
            ratioIn("single", "EssentialGraphGenerationSummary.n5.i10.txt"));
}

TEST_F(Run, ChainsOfOneProcessEqualSeparateProcessesOfTheirIds) {
  ASSERT_EQ(runIn("together", {"--seed", "9", "--chains", "3", "6", "20", "40", ""}), 0);
  const std::string together = out_.str();
  for (const char* id : {"0", "1", "2"}) {
    // The three runs share one folder; the chain id in their file names keeps them from
    // overwriting each other.
    ASSERT_EQ(runIn("apart", {"--seed", "9", "--chain-id", id, "6", "20", "40", ""}), 0);
    // Each process reports its chain's ratio as its whole-run ratio.
    const std::string single = out_.str();
    // 13 is the length of "transitions: ", so from points at the first digit of the ratio.
    const auto from = single.find("transitions: ") + 13;
    const std::string ratio = single.substr(from, single.find('\n', from) - from);
    EXPECT_NE(together.find(std::string("Percentage of successful transitions in chain ") + id +
                            ": " + ratio + "\n"),
              std::string::npos)
        << together;
  }
  const auto samples = samplesIn("together");
  // Three chains of 40 samples each.
  EXPECT_EQ(samples.size(), 120u);
  EXPECT_EQ(samplesIn("apart"), samples);
  for (const char* summary : {"EssentialGraphGenerationSummary.n6.i20.txt",
                              "EssentialGraphGenerationSummary.n6.i20.chain1.txt",
                              "EssentialGraphGenerationSummary.n6.i20.chain2.txt"})
    EXPECT_EQ(ratioIn("together", summary), ratioIn("apart", summary)) << summary;
  // The chains really differ: each has a seed of its own.
  EXPECT_NE(samples.at("essCG.n6.it20.sample39.eNet"),
            samples.at("essCG.n6.it20.chain1.sample39.eNet"));
  // The record's name tells the range of chains: "chain0-2" for the family, "chain2" for a run of
  // that chain alone.
  EXPECT_TRUE(fs::exists(folder_ / "together" / "essCG.n6.it20.chain0-2.run.json"));
  EXPECT_TRUE(fs::exists(folder_ / "apart" / "essCG.n6.it20.chain2.run.json"));
}

TEST_F(Run, ReportsTheWholeRunAndEveryChain) {
  // With both options, the id is the first of the family: chains 7, 8 and 9. Progress counts
  // samples over all of them, so 3 times 250 gives lines up to 700.
  ASSERT_EQ(runIn("k", {"--seed", "5", "--chains", "3", "--chain-id", "7", "5", "10", "250", ""}),
            0);
  const std::regex transcript(
      "Running Essential Graph Sampling\n"
      "Sampling 750 nr of Essential MVR-CGs with 5 number of nodes\n"
      "Seed: 5\n"
      "Initializing=>Done\n"
      "100Samples=>Done\n200Samples=>Done\n300Samples=>Done\n400Samples=>Done\n"
      "500Samples=>Done\n600Samples=>Done\n700Samples=>Done\n"
      "Sampling=>Done\n"
      "Percentage of successful transitions: (0\\.[0-9]+)\n"
      "Percentage of successful transitions in chain 7: (0\\.[0-9]+)\n"
      "Percentage of successful transitions in chain 8: (0\\.[0-9]+)\n"
      "Percentage of successful transitions in chain 9: (0\\.[0-9]+)\n"
      "Calculation time: [0-9.e-]+ min\n");
  std::smatch match;
  const std::string console = out_.str();
  ASSERT_TRUE(std::regex_match(console, match, transcript)) << console;
  // Every chain makes the same number of proposals, so the whole run's ratio is their mean.
  const double mean = (std::stod(match[2]) + std::stod(match[3]) + std::stod(match[4])) / 3;
  // The printed ratios are rounded, so their mean can differ slightly from the printed whole-run
  // ratio.
  EXPECT_NEAR(std::stod(match[1]), mean, 1e-5);
  // Group 1 is the whole run, which makes group 3 the second chain, number 8.
  EXPECT_EQ(ratioIn("k", "EssentialGraphGenerationSummary.n5.i10.chain8.txt"),
            "Percentage of successful transitions: " + match[3].str());
  EXPECT_EQ(samplesIn("k").size(), 750u);
  // Only chain 0 uses names without a chain part, and this family does not include it.
  EXPECT_TRUE(samplesIn("k", "essCG.n5.it10.sample").empty());
}

// With rand, every chain of a family is the single run of its own seed, as the record tells it.
TEST_F(Run, RecordHoldsWhatRepeatsTheRunAndFindsItsFiles) {
  // No seed is given, so the run takes one from the clock and the record is the only place the
  // test can learn it from.
  ASSERT_EQ(runIn("clock", {"--generator", "rand", "--chains", "2", "5", "10", "30", ""}), 0);
  const auto record = recordIn("clock", "essCG.n5.it10.chain0-1.run.json");
  EXPECT_EQ(record["program"].string(), "mvrcg-sampler");
  EXPECT_EQ(record["version"].string(), MVRCG_VERSION);
  EXPECT_EQ(record["generator"].string(), "rand");
  const std::string savePath = (folder_ / "clock").string() + "/";
  // Four words of options and four positional arguments. Index 3 is the value of --chains and
  // index 7 the savePath.
  ASSERT_EQ(record["arguments"].size(), 8u);
  EXPECT_EQ(record["arguments"][3].string(), "2");
  EXPECT_EQ(record["arguments"][7].string(), savePath);
  EXPECT_EQ(record["n_vars"].number(), 5);
  EXPECT_EQ(record["n_itsBetweenSamples"].number(), 10);
  EXPECT_EQ(record["n_samples"].number(), 30);
  EXPECT_EQ(record["savePath"].string(), savePath);
  EXPECT_TRUE(record["seedFromClock"].boolean());
  const std::int64_t runSeed = record["seed"].number();
  ASSERT_EQ(record["chains"].size(), 2u);
  std::size_t found = 0;
  for (std::size_t c = 0; c < 2; ++c) {
    const auto& chain = record["chains"][c];
    EXPECT_EQ(chain["id"].number(), static_cast<std::int64_t>(c));
    // The recorded seed of each chain must be what chainSeed derives from the run seed and the
    // chain id.
    EXPECT_EQ(chain["seed"].number(),
              chainSeed(static_cast<std::uint32_t>(runSeed), static_cast<std::uint32_t>(c)));
    EXPECT_EQ(chain["samplesWritten"].number(), 30);
    // Paths are assembled from the record alone, prefix plus index plus suffix, and each file that
    // exists adds one to found. Two chains of 30 must give 60, the same number as the sample files
    // in the folder.
    for (int i = 0; i < 30; ++i)
      found += fs::exists(chain["samplePathPrefix"].string() + std::to_string(i) +
                          chain["samplePathSuffix"].string());
    EXPECT_TRUE(fs::exists(chain["summaryPath"].string()));
  }
  EXPECT_EQ(found, samplesIn("clock").size());
  EXPECT_EQ(found, 60u);

  // The recorded seeds repeat the run, and chain 1 is the single run of its own seed.
  ASSERT_EQ(runIn("again", {"--generator", "rand", "--seed", std::to_string(runSeed), "--chains",
                            "2", "5", "10", "30", ""}),
            0);
  EXPECT_EQ(samplesIn("again"), samplesIn("clock"));
  EXPECT_FALSE(recordIn("again", "essCG.n5.it10.chain0-1.run.json")["seedFromClock"].boolean());
  ASSERT_EQ(
      runIn("one", {"--generator", "rand", "--seed",
                    std::to_string(record["chains"][1]["seed"].number()), "5", "10", "30", ""}),
      0);
  const auto one = samplesIn("one");
  const auto chainOne = samplesIn("clock", "essCG.n5.it10.chain1.");
  ASSERT_EQ(one.size(), chainOne.size());
  // The single run's "essCG.n5.it10.sample0.eNet" is compared with
  // "essCG.n5.it10.chain1.sample0.eNet". A missing name makes at() throw, which also fails the
  // test.
  for (const auto& [file, text] : one)
    EXPECT_EQ(
        chainOne.at("essCG.n5.it10.chain1." + file.substr(std::string("essCG.n5.it10.").size())),
        text)
        << file;
}

TEST_F(Run, RecordHoldsWhatResumingNeedsAndReadsBackAsWritten) {
  ASSERT_EQ(runIn("done", {"--seed", "8", "--chains", "2", "4", "10", "30", ""}), 0);
  const std::string path = (folder_ / "done" / "essCG.n4.it10.chain0-1.run.json").string();
  const auto json = recordIn("done", "essCG.n4.it10.chain0-1.run.json");
  EXPECT_EQ(json["status"].string(), "complete");
  EXPECT_GE(json["elapsedMilliseconds"].number(), 0);
  for (std::size_t c = 0; c < 2; ++c) {
    const auto& chain = json["chains"][c];
    EXPECT_EQ(chain["samplesCompleted"].number(), 30);
    // 30 samples with 10 proposals before each.
    EXPECT_EQ(chain["proposed"].number(), 300);
    // The exact counts give the chain's ratio line.
    std::ostringstream ratio;
    // Dividing the recorded counts and printing with the stream's default precision must give the
    // same digits as the transcript.
    ratio << "Percentage of successful transitions in chain " << c << ": "
          << static_cast<double>(chain["accepted"].number()) / 300.0 << "\n";
    EXPECT_NE(out_.str().find(ratio.str()), std::string::npos) << ratio.str();
    // Philox keyed by the run seed and the chain id, having handed out at least the three
    // words of every proposal's x, y and operator.
    EXPECT_EQ(chain["generator"]["key"].size(), 2u);
    EXPECT_EQ(chain["generator"]["key"][0].number(), 8);
    EXPECT_EQ(chain["generator"]["key"][1].number(), static_cast<std::int64_t>(c));
    EXPECT_GE(chain["generator"]["words"].number(), 3 * 300);
  }
  EXPECT_EQ(json["generator"].string(), "philox");
  const auto read = readRunRecord(path);
  ASSERT_TRUE(std::holds_alternative<RunRecord>(read)) << describe(std::get<Problem>(read));
  // Writing the parsed record out again must reproduce the file byte for byte, so a field lost or
  // reformatted in reading shows here.
  EXPECT_EQ(runRecordText(std::get<RunRecord>(read)), readFile(path));
}

TEST_F(Run, ProgressGoesToStandardErrorOnlyAndLeavesTheTranscriptAlone) {
  const auto transcriptOf = [](std::string text) {
    return text.substr(0, text.find("Calculation time: "));  // the time differs between runs
  };
  ASSERT_EQ(runIn("plain", {"--seed", "4", "--chains", "2", "5", "10", "150", ""}), 0);
  // Copied now because the next runIn empties out_.
  const std::string plain = transcriptOf(out_.str());
  EXPECT_EQ(err_.str(), "");
  ASSERT_EQ(runIn("shown", {"--progress", "--seed", "4", "--chains", "2", "5", "10", "150", ""}),
            0);
  EXPECT_EQ(transcriptOf(out_.str()), plain);
  EXPECT_EQ(out_.str().find('\r'), std::string::npos);
  const std::string err = err_.str();
  // rfind from position 0 can match only at the start, so this tests how the text begins. The
  // total is 2 chains times 150 samples, and the dashes stand where no figure exists before the
  // first transition.
  EXPECT_EQ(err.rfind("\rsamples 0/300 (0%) | - transitions/s | accepted - | left -\x1b[K", 0), 0u)
      << err;
  EXPECT_TRUE(err.ends_with("\r\x1b[K")) << err;  // cleared before the process ends
  EXPECT_EQ(samplesIn("shown"), samplesIn("plain"));
  ASSERT_EQ(runIn("hidden", {"--no-progress", "--seed", "4", "5", "10", "10", ""}), 0);
  EXPECT_EQ(err_.str(), "");
}

// A positional number that is no whole number is refused with status 2 before anything is
// written; a savePath that names a folder without its '/' is run as the prefix it is, with a
// warning.
TEST_F(Run, RefusesTextForNumbersWarnsOfAFolderAsPrefixAndShowsTheVersion) {
  EXPECT_EQ(runIn("refused", {"--seed", "1", "3x", "2", "1", ""}), 2);
  EXPECT_EQ(err_.str(),
            "mvrcg-sampler: n_vars must be a whole number from 0 to 2147483647, not \"3x\" (see "
            "--help)\n");
  // runIn makes the folder before the run, so an empty listing shows that the refused run wrote
  // nothing.
  EXPECT_TRUE(filesIn("refused").empty());
  // The folder must exist beforehand, since the warning depends on the savePath naming a real
  // folder.
  fs::create_directories(folder_ / "prefix" / "out");
  ASSERT_EQ(runIn("prefix", {"--seed", "1", "3", "2", "1", "out"}), 0);
  const std::string savePath = (folder_ / "prefix" / "out").string();
  EXPECT_EQ(err_.str(), "mvrcg-sampler: warning: savePath \"" + savePath +
                            "\" is a folder, but savePath is a prefix: the files are named " +
                            savePath + "essCG.n3.it2.run.json and so on; \"" + savePath +
                            "/\" names the folder\n");
  // The untouched folder "out" is listed beside the three files, whose names begin with "out"
  // because the prefix is joined without a separator.
  EXPECT_EQ(filesIn("prefix"),
            (std::vector<std::string>{"out", "outEssentialGraphGenerationSummary.n3.i2.txt",
                                      "outessCG.n3.it2.run.json", "outessCG.n3.it2.sample0.eNet"}));
  std::ostringstream out, err;
  EXPECT_EQ(run({"--version"}, out, err), 0);
  EXPECT_EQ(out.str(), std::string("mvrcg-sampler ") + MVRCG_VERSION + "\n");
}

// Any bytes of a path, UTF-8 or not, come back from the record exactly.
TEST_F(Run, RecordKeepsUnusualPathsIntact) {
  // Holds characters that JSON must escape (quote, backslash, tab, a control byte), a valid UTF-8
  // pair, and bytes that are not valid UTF-8, such as 0xff. None is a '/', so the files stay in
  // the folder "odd".
  const std::string prefix = "q\"b\\s\tn\x01\xc3\xa9\xff\xc3-";
  ASSERT_EQ(runIn("odd", {"--seed", "3", "3", "1", "2", prefix}), 0);
  const auto record = recordIn("odd", prefix + "essCG.n3.it1.run.json");
  const std::string savePath = (folder_ / "odd").string() + "/" + prefix;
  EXPECT_EQ(record["savePath"].string(), savePath);
  EXPECT_EQ(record["arguments"][5].string(), savePath);
  EXPECT_EQ(record["chains"][0]["samplePathPrefix"].string(), savePath + "essCG.n3.it1.sample");
}

}  // namespace
}  // namespace mvrcg
