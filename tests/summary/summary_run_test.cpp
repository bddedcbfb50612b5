#include "summary/summary_run.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "graph/sample_file.hpp"
#include "run/layouts/sample_stream.hpp"
#include "run/run_files.hpp"
#include "sampler/run.hpp"
#include "summary/exact_values.hpp"
#include "summary/report.hpp"
#include "summary/sample_set.hpp"
#include "summary/statistics.hpp"
#include "summary/summary_options.hpp"
#include "support/graph_builder.hpp"
#include "support/scratch_folder.hpp"
#include "support/text_fields.hpp"

namespace mvrcg {
namespace {

namespace fs = std::filesystem;
using testing::fieldsOf;
using testing::linesOf;
using testing::readFile;

class Summary : public ::testing::Test {
 protected:
  void sample(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    ASSERT_EQ(run(arguments, out, err), 0) << err.str();
  }
  int summarise(const std::vector<std::string>& arguments) {
    out_.str("");
    err_.str("");
    return runSummary(arguments, out_, err_);
  }

  testing::ScratchFolder folder_{"summary"};
  std::string prefix_ = folder_.path().string() + "/";
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(Summary, ReportsEveryStatisticOfARun) {
  sample({"--seed", "3", "4", "5", "300", prefix_});
  const std::string csv = prefix_ + "s.csv";
  const std::string trace = prefix_ + "t.svg";
  ASSERT_EQ(summarise({"--csv", csv, "--trace", trace, "4", "5", "300", prefix_}), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");
  const std::vector<std::string> lines = linesOf(out_.str());
  ASSERT_GE(lines.size(), 2u + STATISTIC_COUNT);
  EXPECT_EQ(lines[0], "Summary of 1 chain, 300 samples per chain, graphs on 4 nodes");
  EXPECT_EQ(lines[1].rfind("statistic", 0), 0u);
  for (std::size_t s = 0; s < STATISTIC_COUNT; ++s)
    EXPECT_EQ(lines[2 + s].rfind(statisticRow(s).name, 0), 0u) << lines[2 + s];
  // Each line after the table names a statistic that has not converged, or one that is constant.
  for (std::size_t k = 2 + STATISTIC_COUNT; k < lines.size(); ++k)
    EXPECT_TRUE(lines[k].rfind("warning: ", 0) == 0 || lines[k].rfind("note: ", 0) == 0)
        << lines[k];

  const std::vector<std::string> rows = linesOf(readFile(csv));
  ASSERT_EQ(rows.size(), 1u + STATISTIC_COUNT);
  EXPECT_EQ(rows[0], "statistic,mean,mcse,ess_bulk,rhat,exact,z,iat,suggested_its");
  // The mean number of adjacencies, counted here from the files' nonzero cells, two for each.
  double nonzeroCells = 0.0;
  for (int k = 0; k < 300; ++k) {
    std::istringstream text(
        readFile(prefix_ + "essCG.n4.it5.sample" + std::to_string(k) + ".eNet"));
    std::string line;
    std::getline(text, line);
    while (std::getline(text, line)) {
      std::istringstream cells(line);
      for (std::string cell; std::getline(cells, cell, ',');)
        nonzeroCells += cell != "0" ? 1.0 : 0.0;
    }
  }
  const std::string adjacencyRow = rows[1 + STAT_ADJACENCIES];
  ASSERT_EQ(adjacencyRow.rfind("adjacencies,", 0), 0u);
  EXPECT_NEAR(std::stod(adjacencyRow.substr(12)), nonzeroCells / 2.0 / 300.0, 1e-9);

  const std::string svg = readFile(trace);
  EXPECT_EQ(svg.rfind("<svg", 0), 0u);
  EXPECT_NE(svg.find("chain 0"), std::string::npos);
}

TEST_F(Summary, FindsEveryEstimateOfALongRunNearItsExactValue) {
  // 400 000 transitions on four nodes: each statistic's effective sample size comes to over a
  // thousand, so the standard errors are themselves accurate, and an estimate more than four of
  // them from the exact value (a chance of 6e-5 for each statistic of a chain that samples the
  // essential graphs uniformly) would show a chain that does not.
  sample({"--seed", "11", "4", "100", "4000", prefix_});
  const std::string csv = prefix_ + "s.csv";
  ASSERT_EQ(summarise({"--csv", csv, "4", "100", "4000", prefix_}), 0) << err_.str();
  const std::vector<std::string> rows = linesOf(readFile(csv));
  ASSERT_EQ(rows.size(), 1u + STATISTIC_COUNT);
  ASSERT_EQ(fieldsOf(rows[0], ','),
            (std::vector<std::string>{"statistic", "mean", "mcse", "ess_bulk", "rhat", "exact", "z",
                                      "iat", "suggested_its"}));
  const std::optional<ExactValues> exact = exactValues(4);
  ASSERT_TRUE(exact.has_value());
  for (std::size_t s = 0; s < STATISTIC_COUNT; ++s) {
    const std::vector<std::string> cells = fieldsOf(rows[1 + s], ',');
    ASSERT_EQ(cells.size(), 9u) << rows[1 + s];
    EXPECT_EQ(cells[0], statisticRow(s).name);
    EXPECT_NEAR(std::stod(cells[5]), exactMean(*exact, static_cast<Statistic>(s)).value(), 1e-8)
        << cells[0];
    EXPECT_GE(std::stod(cells[3]), ESS_LIMIT) << cells[0];
    EXPECT_LE(std::stod(cells[4]), RHAT_LIMIT) << cells[0];
    EXPECT_LT(std::abs(std::stod(cells[6])), 4.0) << cells[0];
  }
}

// A restricted run's estimates near the exact values of its own set, whether it is read through
// its record or by its arguments (whose record beside the samples gives the bounds).
TEST_F(Summary, TakesTheExactValuesOfARestrictedRunsSet) {
  sample({"--seed", "5", "--max-edges", "2", "--max-bidirected", "0", "4", "50", "4000", prefix_});
  EdgeBounds bounds;
  bounds.maxEdges = 2;
  bounds.maxBidirected = 0;
  const std::optional<ExactValues> exact = exactValues(4, bounds);
  ASSERT_TRUE(exact.has_value());
  ASSERT_NE(*exact, *exactValues(4));
  const std::string csv = prefix_ + "s.csv";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--csv", csv, "4", "50", "4000", prefix_},
        std::vector<std::string>{"--csv", csv, "--record", prefix_ + "essCG.n4.it50.run.json"}}) {
    ASSERT_EQ(summarise(arguments), 0) << err_.str();
    const std::vector<std::string> rows = linesOf(readFile(csv));
    ASSERT_EQ(rows.size(), 1u + STATISTIC_COUNT);
    for (const Statistic s : {STAT_UNDIRECTED, STAT_DIRECTED, STAT_ADJACENCIES}) {
      const std::vector<std::string> cells = fieldsOf(rows[1 + s], ',');
      ASSERT_EQ(cells.size(), 9u) << rows[1 + s];
      EXPECT_NEAR(std::stod(cells[5]), exactMean(*exact, s).value(), 1e-8) << cells[0];
      EXPECT_LT(std::abs(std::stod(cells[6])), 4.0) << cells[0];
    }
  }
}

TEST_F(Summary, LeavesOutTheExactColumnsBeyondSixNodes) {
  sample({"--seed", "4", "7", "3", "20", prefix_});
  const std::string csv = prefix_ + "s.csv";
  ASSERT_EQ(summarise({"--csv", csv, "7", "3", "20", prefix_}), 0) << err_.str();
  EXPECT_EQ(linesOf(readFile(csv))[0], "statistic,mean,mcse,ess_bulk,rhat,iat,suggested_its");
  EXPECT_EQ(linesOf(out_.str())[1].find("exact"), std::string::npos);
}

TEST_F(Summary, CallsConstantStatisticsUndefinedInsteadOfFailing) {
  // On two nodes the only essential graphs are the empty graph and 0 - 1.
  sample({"--seed", "1", "2", "3", "50", prefix_});
  ASSERT_EQ(summarise({"2", "3", "50", prefix_}), 0);
  const std::string out = out_.str();
  for (const char* name : {"directed edges", "bidirected edges", "no bidirected edge",
                           "no directed and no bidirected edge"})
    EXPECT_NE(out.find(std::string("note: ") + name + ": the same value in every sample"),
              std::string::npos)
        << name;
  EXPECT_EQ(out.find("nan"), std::string::npos);
  EXPECT_EQ(out.find("note: undirected edges"), std::string::npos);
}

TEST_F(Summary, ReadsEveryChainOfAFamilyOfChains) {
  sample({"--seed", "5", "--chains", "3", "4", "2", "50", prefix_});
  ASSERT_EQ(summarise({"--chains", "3", "4", "2", "50", prefix_}), 0) << err_.str();
  EXPECT_EQ(linesOf(out_.str())[0], "Summary of 3 chains, 50 samples per chain, graphs on 4 nodes");
  // Chains 1 and 2 alone, as a second process of the family would have numbered them.
  ASSERT_EQ(summarise({"--chains=2", "--chain-id", "1", "4", "2", "50", prefix_}), 0);
  EXPECT_EQ(linesOf(out_.str())[0], "Summary of 2 chains, 50 samples per chain, graphs on 4 nodes");
  EXPECT_EQ(summarise({"--chains", "4", "4", "2", "50", prefix_}), 1);
  EXPECT_EQ(err_.str(), "mvrcg-summary: cannot read " + prefix_ +
                            "essCG.n4.it2.chain3.sample0.eNet: No such file or directory\n");
}

TEST_F(Summary, ReadsTheChainsThatARunRecordNames) {
  sample({"--seed", "6", "--chains", "2", "--chain-id", "5", "4", "2", "40", prefix_});
  const std::string record = prefix_ + "essCG.n4.it2.chain5-6.run.json";
  ASSERT_TRUE(fs::exists(record));
  ASSERT_EQ(summarise({"--record", record}), 0) << err_.str();
  const std::string fromRecord = out_.str();
  EXPECT_EQ(linesOf(fromRecord)[0], "Summary of 2 chains, 40 samples per chain, graphs on 4 nodes");
  ASSERT_EQ(summarise({"--chains", "2", "--chain-id", "5", "4", "2", "40", prefix_}), 0);
  EXPECT_EQ(out_.str(), fromRecord);

  EXPECT_EQ(summarise({"--record", prefix_ + "none.run.json"}), 1);
  EXPECT_EQ(err_.str().rfind(
                "mvrcg-summary: cannot use the run record " + prefix_ + "none.run.json: ", 0),
            0u)
      << err_.str();
  EXPECT_EQ(summarise({"--record", record, "4", "2", "40", prefix_}), 2);
}

TEST_F(Summary, NamesTheFileAndLineThatStopIt) {
  sample({"--seed", "9", "3", "1", "10", prefix_});
  // More samples than the run wrote: the first one missing is named.
  EXPECT_EQ(summarise({"3", "1", "11", prefix_}), 1);
  EXPECT_EQ(err_.str(), "mvrcg-summary: cannot read " + prefix_ +
                            "essCG.n3.it1.sample10.eNet: No such file or directory\n");
  EXPECT_EQ(out_.str(), "");

  const std::string sample4 = prefix_ + "essCG.n3.it1.sample4.eNet";
  std::ofstream(sample4, std::ios::trunc) << "V0,V1,V2\n0,0,0\n0,0,7\n0,0,0\n";
  EXPECT_EQ(summarise({"3", "1", "10", prefix_}), 1);
  EXPECT_EQ(err_.str(), "mvrcg-summary: " + sample4 +
                            ":3: cell [1][2] is '7', not an edge code (-1, 0, 1, 2 or 3)\n");

  fs::remove(sample4);
  EXPECT_EQ(summarise({"3", "1", "10", prefix_}), 1);
  EXPECT_EQ(err_.str(), "mvrcg-summary: cannot read " + sample4 + ": No such file or directory\n");

  // A run of another node count: its files exist, but hold graphs of three nodes.
  fs::copy_file(prefix_ + "essCG.n3.it1.sample0.eNet", prefix_ + "essCG.n4.it1.sample0.eNet");
  EXPECT_EQ(summarise({"4", "1", "1", prefix_}), 1);
  EXPECT_EQ(err_.str(),
            "mvrcg-summary: " + prefix_ +
                "essCG.n4.it1.sample0.eNet:1: header names 3 nodes, expected 4 nodes\n");
}

TEST_F(Summary, ReportsAnOutputFileItCannotWriteAfterTheTable) {
  sample({"--seed", "2", "3", "2", "20", prefix_});
  const std::string lost = prefix_ + "missing/s.csv";
  EXPECT_EQ(summarise({"--csv", lost, "3", "2", "20", prefix_}), 1);
  EXPECT_NE(out_.str().find("adjacencies"), std::string::npos);
  EXPECT_EQ(err_.str(), "mvrcg-summary: cannot write " + lost + ": No such file or directory\n");
}

TEST_F(Summary, AnswersAWrongCommandLineWithItsUsageAndStatusTwo) {
  EXPECT_EQ(summarise({"3", "2", "20"}), 2);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(),
            "mvrcg-summary: expected the 4 arguments n_vars n_itsBetweenSamples n_samples "
            "savePath, got 3\n" +
                summaryUsageText() + "Run 'mvrcg-summary --help' for the options.\n");
  EXPECT_EQ(summarise({"--help"}), 0);
  EXPECT_EQ(out_.str().rfind(summaryUsageText(), 0), 0u);
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(summarise({"--version"}), 0);
  EXPECT_EQ(out_.str(), std::string("mvrcg-summary ") + MVRCG_VERSION + "\n");
}

// Writes chain `chainId` of a run of these settings in its layout, sample i holding graphs[i]:
// as sample files, or as a plain stream.
void writeChain(const RunSettings& settings, std::uint32_t chainId,
                const std::vector<GraphMatrix>& graphs) {
  if (settings.layout == SampleLayout::Stream) {
    std::string text = streamHeader(settings.nVars, chainId);
    for (std::size_t i = 0; i < graphs.size(); ++i)
      appendStreamLine(text, static_cast<std::int64_t>(i), graphs[i]);
    ASSERT_FALSE(writeTextFile(sampleStreamPath(settings, chainId), text).has_value());
    return;
  }
  const SamplePathPattern paths = samplePathPattern(settings, chainId);
  for (std::size_t i = 0; i < graphs.size(); ++i)
    ASSERT_FALSE(saveGraph(graphs[i], paths.path(static_cast<std::int32_t>(i))).has_value());
}

RunSettings runOf(std::int32_t n, std::int32_t its, std::int32_t samples, const std::string& path) {
  RunSettings settings;
  settings.nVars = n;
  settings.nItsBetweenSamples = its;
  settings.nSamples = samples;
  settings.savePath = path;
  return settings;
}

// Sample i of 30 on four nodes has i mod 7 undirected edges: which samples were kept shows in
// the mean. Nothing after the last kept sample is read; a dropped sample before it is read and
// checked like any other.
TEST_F(Summary, KeepsTheSamplesAfterTheWarmUpAndEveryKthOfThem) {
  const char* PAIRS[] = {"0-1", "0-2", "0-3", "1-2", "1-3", "2-3"};
  std::vector<GraphMatrix> graphs;
  for (int i = 0; i < 30; ++i) {
    std::string edges;
    for (int k = 0; k < i % 7; ++k) edges += std::string(k > 0 ? ", " : "") + PAIRS[k];
    graphs.push_back(testing::graphOf(4, edges));
  }
  const RunSettings settings = runOf(4, 10, 30, prefix_);
  writeChain(settings, 0, graphs);
  const std::string csv = prefix_ + "s.csv";
  const struct {
    std::vector<std::string> options;
    const char* firstLine;
    double mean;  // of the undirected edges
  } cases[] = {
      // Samples 4, 7, ..., 28: 4 0 3 6 2 5 1 4 0 edges.
      {{"--warmup", "4", "--thin", "3"},
       "Summary of 1 chain, 9 samples per chain (warm-up 4, every 3rd sample), graphs on 4 nodes",
       25.0 / 9.0},
      // Samples 6 to 29: 6 0 1 2 3 4 5 6 0 ... 1.
      {{"--warmup=6"},
       "Summary of 1 chain, 24 samples per chain (warm-up 6), graphs on 4 nodes",
       (6.0 + 3.0 * 21.0 + 1.0) / 24.0},
      // Samples 0, 2, ..., 28: 0 2 4 6 1 3 5 0 ... 0.
      {{"--thin", "2"},
       "Summary of 1 chain, 15 samples per chain (every 2nd sample), graphs on 4 nodes",
       42.0 / 15.0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--csv", csv, "4", "10", "30", prefix_});
    ASSERT_EQ(summarise(arguments), 0) << err_.str();
    EXPECT_EQ(linesOf(out_.str())[0], c.firstLine);
    const std::vector<std::string> row = fieldsOf(linesOf(readFile(csv))[1 + STAT_UNDIRECTED], ',');
    EXPECT_NEAR(std::stod(row[1]), c.mean, 1e-9) << c.firstLine;
  }
  // Thinned, sample 28 is the last one kept: sample 29 is not read.
  fs::remove(prefix_ + "essCG.n4.it10.sample29.eNet");
  EXPECT_EQ(summarise({"--thin", "2", "4", "10", "30", prefix_}), 0) << err_.str();
  EXPECT_EQ(summarise({"--warmup", "4", "--thin", "3", "4", "10", "30", prefix_}), 0) << err_.str();
  EXPECT_EQ(summarise({"--warmup", "6", "4", "10", "30", prefix_}), 1);
  fs::remove(prefix_ + "essCG.n4.it10.sample5.eNet");
  EXPECT_EQ(summarise({"--warmup", "6", "4", "10", "30", prefix_}), 1);
  EXPECT_EQ(err_.str(), "mvrcg-summary: cannot read " + prefix_ +
                            "essCG.n4.it10.sample5.eNet: No such file or directory\n");
  EXPECT_EQ(summarise({"--warmup", "30", "4", "10", "30", prefix_}), 1);
  EXPECT_EQ(err_.str(),
            "mvrcg-summary: --warmup 30 drops every one of the 30 samples of each chain\n");
}

// Four chains on two nodes, each holding the bidirected edge for its first `warmup` samples and
// then switching at random between no edge and an undirected one: every statistic settles at
// that sample, which --warmup auto finds (MSER-5, to within a tenth) and drops from every chain.
TEST_F(Summary, FindsTheWarmUpAndDropsIt) {
  const std::int32_t its = 10;
  const int warmup = 300;
  RunSettings settings = runOf(2, its, 3000, prefix_);
  settings.layout = SampleLayout::Stream;
  std::mt19937_64 engine(5);
  std::bernoulli_distribution coin(0.5);
  for (std::uint32_t chain = 0; chain < 4; ++chain) {
    std::vector<GraphMatrix> graphs;
    for (int i = 0; i < settings.nSamples; ++i)
      graphs.push_back(testing::graphOf(2, i < warmup ? "0<->1" : coin(engine) ? "0-1" : ""));
    writeChain(settings, chain, graphs);
  }
  const std::string csv = prefix_ + "s.csv";
  ASSERT_EQ(summarise({"--warmup", "auto", "--layout", "stream", "--chains", "4", "--csv", csv, "2",
                       std::to_string(its), "3000", prefix_}),
            0)
      << err_.str();
  const std::vector<std::string> lines = linesOf(out_.str());
  int found = 0;
  ASSERT_EQ(
      std::sscanf(
          lines[0].c_str(),
          "Summary of 4 chains, %*d samples per chain (warm-up %d by MSER-5), graphs on 2 nodes",
          &found),
      1)
      << lines[0];
  EXPECT_NEAR(found, warmup, warmup / 10);
  EXPECT_EQ(lines[0], "Summary of 4 chains, " + std::to_string(3000 - found) +
                          " samples per chain (warm-up " + std::to_string(found) +
                          " by MSER-5), graphs on 2 nodes");
  // The rule with the table, and each chain's end, of which the latest is dropped.
  const std::string note = "note: warm-up of " + std::to_string(found) +
                           " samples per chain found by MSER-5 (chains' ends ";
  const auto noted = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.rfind(note, 0) == 0;
  });
  ASSERT_NE(noted, lines.end()) << out_.str();
  std::vector<int> ends(4);
  ASSERT_EQ(std::sscanf(noted->c_str() + note.size(), "%d, %d, %d, %d", &ends[0], &ends[1],
                        &ends[2], &ends[3]),
            4)
      << *noted;
  EXPECT_EQ(*std::max_element(ends.begin(), ends.end()), found);
  EXPECT_NE(noted->find("at least 5 standard errors"), std::string::npos) << *noted;
  // Not one bidirected edge is kept, and the estimates are those of the same samples dropped
  // by hand.
  const std::string byHand = prefix_ + "h.csv";
  ASSERT_EQ(summarise({"--warmup", std::to_string(found), "--layout", "stream", "--chains", "4",
                       "--csv", byHand, "2", std::to_string(its), "3000", prefix_}),
            0);
  EXPECT_EQ(readFile(csv), readFile(byHand));
  const std::vector<std::string> row = fieldsOf(linesOf(readFile(csv))[1 + STAT_BIDIRECTED], ',');
  EXPECT_EQ(row[1], "0");

  // Chains that never settle, losing an undirected edge every 7 samples: the warm-up found
  // reaches half of the samples, which is said.
  const char* PAIRS[] = {"0-1", "0-2", "0-3", "1-2", "1-3", "2-3"};
  for (std::uint32_t chain = 0; chain < 4; ++chain) {
    std::vector<GraphMatrix> graphs;
    for (int i = 0; i < 40; ++i) {
      std::string edges;
      for (int k = 0; k < 6 - i / 7; ++k) edges += std::string(k > 0 ? ", " : "") + PAIRS[k];
      graphs.push_back(testing::graphOf(4, edges));
    }
    writeChain(runOf(4, its, 40, prefix_), chain, graphs);
  }
  ASSERT_EQ(
      summarise({"--warmup", "auto", "--chains", "4", "4", std::to_string(its), "40", prefix_}), 0);
  EXPECT_NE(out_.str().find("warning: the warm-up found reaches the half of the samples that "
                            "MSER-5 may drop: the chains may not have settled, and the 20 "
                            "samples kept per chain are too few to tell; run longer\n"),
            std::string::npos)
      << out_.str();
}

// A two-state chain that switches with probability p at each sample is AR(1)-like with
// phi = 1 - 2p: its autocorrelation time is (1 + phi) / (1 - phi) samples, and that of every
// K-th sample (1 + phi^K) / (1 - phi^K), which the summary reports in transitions.
TEST_F(Summary, ReportsTheAutocorrelationTimeInTransitions) {
  const double p = 0.2;
  const double phi = 1.0 - 2.0 * p;
  const std::int32_t its = 10;
  RunSettings settings = runOf(2, its, 3000, prefix_);
  settings.layout = SampleLayout::Stream;
  const GraphMatrix states[] = {testing::graphOf(2, ""), testing::graphOf(2, "0<->1")};
  std::mt19937_64 engine(12);
  std::bernoulli_distribution switches(p);
  for (std::uint32_t chain = 0; chain < 4; ++chain) {
    std::vector<GraphMatrix> graphs;
    int state = static_cast<int>(chain % 2);
    for (int i = 0; i < settings.nSamples; ++i) {
      graphs.push_back(states[state]);
      if (switches(engine)) state = 1 - state;
    }
    writeChain(settings, chain, graphs);
  }
  const std::string csv = prefix_ + "s.csv";
  for (std::int64_t thin : {1, 2}) {
    ASSERT_EQ(summarise({"--thin", std::to_string(thin), "--layout", "stream", "--chains", "4",
                         "--csv", csv, "2", std::to_string(its), "3000", prefix_}),
              0)
        << err_.str();
    const double phiK = std::pow(phi, double(thin));
    const double expected = (1.0 + phiK) / (1.0 - phiK) * double(thin * its);
    const std::vector<std::string> header = fieldsOf(linesOf(readFile(csv))[0], ',');
    const std::vector<std::string> row =
        fieldsOf(linesOf(readFile(csv))[1 + STAT_NO_BIDIRECTED], ',');
    ASSERT_EQ(header.size(), row.size());
    const auto column = [&](const char* name) {
      return std::stod(row[std::find(header.begin(), header.end(), name) - header.begin()]);
    };
    EXPECT_NEAR(column("iat") / expected, 1.0, 0.1) << "thin " << thin;
    // Samples correlated by phi reach e^-4 after 4 / -ln phi samples, whatever the thinning.
    EXPECT_NEAR(column("suggested_its") / (4.0 / -std::log(phi) * its), 1.0, 0.1)
        << "thin " << thin;
  }
  // The largest suggestion as the --thin of this run; after thinning, whether the kept samples
  // are near-independent: the switching chain has phi = 0.6, so every 8th sample is (0.6^8 =
  // 0.017, an iat of 1.03), every 2nd not (iat 2.1).
  const auto noteOn = [&](std::int64_t thin) {
    EXPECT_EQ(summarise({"--thin", std::to_string(thin), "--layout", "stream", "--chains", "4", "2",
                         std::to_string(its), "3000", prefix_}),
              0);
    std::string notes;
    for (const std::string& line : linesOf(out_.str()))
      if (line.rfind("note: ", 0) == 0) notes += line + "\n";
    return notes;
  };
  const std::string suggestion = noteOn(2);
  int suggested = 0;
  int thin = 0;
  const std::size_t at = suggestion.find("take n_itsBetweenSamples of about ");
  ASSERT_NE(at, std::string::npos) << suggestion;
  ASSERT_EQ(std::sscanf(suggestion.c_str() + at,
                        "take n_itsBetweenSamples of about %d (suggested_its of %*[a-z ], the "
                        "slowest), or --thin %d for this run",
                        &suggested, &thin),
            2)
      << suggestion;
  EXPECT_EQ(thin, (suggested + its - 1) / its);
  EXPECT_NE(suggestion.find("note: the kept samples (every 2nd sample) are not near-independent: "),
            std::string::npos)
      << suggestion;
  EXPECT_NE(noteOn(8).find("note: the kept samples (every 8th sample) are near-independent in "
                           "every statistic (the largest iat is "),
            std::string::npos);
}

// Two graphs of 40 with a bidirected edge: the share without one rests on two misses.
TEST_F(Summary, WarnsOfAShareThatRestsOnTooFewSamples) {
  std::vector<GraphMatrix> graphs;
  for (int i = 0; i < 40; ++i)
    graphs.push_back(testing::graphOf(2, i == 7 || i == 30 ? "0<->1" : "0-1"));
  writeChain(runOf(2, 5, 40, prefix_), 0, graphs);
  ASSERT_EQ(summarise({"2", "5", "40", prefix_}), 0) << err_.str();
  const std::vector<std::string> lines = linesOf(out_.str());
  const auto warning = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("warning: no bidirected edge: ", 0) == 0;
  });
  ASSERT_NE(warning, lines.end()) << out_.str();
  EXPECT_NE(warning->find("only 2 of 40 samples lack it"), std::string::npos) << *warning;
  EXPECT_NE(warning->find("too few for its mcse to mean anything (10 needed)"), std::string::npos);
}

// The claimed number of samples sizes nothing: a run that is not there is named at once, and
// one that would not fit in memory is refused before its series grow.
TEST_F(Summary, ReadsAsAStreamWhateverTheClaimedSampleCount) {
  EXPECT_EQ(summarise({"0", "100", "2000000000", prefix_}), 1);
  EXPECT_EQ(err_.str(), "mvrcg-summary: cannot read " + prefix_ +
                            "essCG.n0.it100.sample0.eNet: No such file or directory\n");
  EXPECT_EQ(out_.str(), "");

  writeChain(runOf(3, 1, 2, prefix_), 0, {testing::graphOf(3, "0-1"), testing::graphOf(3, "")});
  const SampleSet set = sampleSetOfRun(runOf(3, 1, 2000000000, prefix_));
  const std::uint64_t gigabyte = 1000000000;
  const auto refused = readChains(set, {}, gigabyte);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.problem().kind, ProblemKind::Memory);
  EXPECT_EQ(describe(refused.problem()),
            "the statistics of 1 chain of 2000000000 kept samples need 488282 MiB, more than the "
            "953 MiB of memory available; keep fewer samples (--thin K, --warmup N) or fewer "
            "chains");
  // Thinned to fit, it reads as far as the samples go, and names the first one missing.
  const auto thinned = readChains(set, {0, 1000}, gigabyte);
  ASSERT_FALSE(thinned);
  EXPECT_EQ(describe(thinned.problem()),
            "cannot read " + prefix_ + "essCG.n3.it1.sample2.eNet: No such file or directory");
  // The two samples that are there are read with no memory figure at all.
  const auto both = readChains(sampleSetOfRun(runOf(3, 1, 2, prefix_)), {}, std::nullopt);
  ASSERT_TRUE(std::holds_alternative<std::vector<ChainStatistics>>(both));
  EXPECT_EQ(std::get<std::vector<ChainStatistics>>(both)[0].series[STAT_UNDIRECTED],
            (std::vector<double>{1.0, 0.0}));
}

// Every layout holds the same graphs for one seed, so the summary of each is the same, from the
// arguments or from the record.
TEST_F(Summary, ReadsEveryLayoutAlike) {
  std::string expected;
  for (const char* layout : {"files", "stream", "stream.gz"}) {
    const std::string folder = prefix_ + layout + "/";
    fs::create_directories(folder);
    sample({"--seed", "8", "--layout", layout, "--chains", "2", "4", "3", "200", folder});
    ASSERT_EQ(summarise({"--layout", layout, "--chains", "2", "--warmup", "10", "--thin", "2", "4",
                         "3", "200", folder}),
              0)
        << layout << ": " << err_.str();
    if (expected.empty()) expected = out_.str();
    EXPECT_EQ(out_.str(), expected) << layout;
    ASSERT_EQ(summarise({"--warmup", "10", "--thin", "2", "--record",
                         folder + "essCG.n4.it3.chain0-1.run.json"}),
              0)
        << layout << ": " << err_.str();
    EXPECT_EQ(out_.str(), expected) << layout;
  }
  EXPECT_EQ(linesOf(expected)[0],
            "Summary of 2 chains, 95 samples per chain (warm-up 10, every 2nd sample), graphs on 4 "
            "nodes");
  // Read in the wrong layout, the first chain's stream is named.
  EXPECT_EQ(summarise({"--layout", "stream", "4", "3", "200", prefix_ + "files/"}), 1);
  EXPECT_EQ(err_.str().rfind(
                "mvrcg-summary: cannot read " + prefix_ + "files/essCG.n4.it3.samples.txt", 0),
            0u)
      << err_.str();
}

TEST(KeptSamplesMemoryProblem, ComparesTheKeptSamplesWithWhatIsAvailable) {
  const std::uint64_t perSample = BYTES_PER_KEPT_SAMPLE;
  EXPECT_FALSE(keptSamplesMemoryProblem(4, 1000, std::nullopt));
  EXPECT_FALSE(keptSamplesMemoryProblem(4, 1000, 4000 * perSample));
  ASSERT_TRUE(keptSamplesMemoryProblem(4, 1000, 4000 * perSample - 1));
  EXPECT_EQ(keptSamplesMemoryProblem(4, 1000, 4000 * perSample - 1)->what,
            "the statistics of 4 chains of 1000 kept samples need 1 MiB, more than the 0 MiB "
            "of memory available; keep fewer samples (--thin K, --warmup N) or fewer chains");
}

TEST(SampleSelection, CountsTheKeptSamples) {
  const struct {
    SampleSelection selection;
    std::int64_t samples, kept;
  } cases[] = {{{0, 1}, 10, 10}, {{3, 1}, 10, 7},  {{0, 3}, 10, 4},  {{3, 3}, 10, 3},
               {{10, 1}, 10, 0}, {{12, 5}, 10, 0}, {{0, 20}, 10, 1}, {{9, 20}, 10, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(c.selection.keptOf(c.samples), c.kept)
        << c.selection.warmup << " " << c.selection.thin;
  EXPECT_EQ((SampleSelection{3, 4}.sampleNumber(2)), 11);
}

}  // namespace
}  // namespace mvrcg
