#include "summary/summary_run.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "main/run.hpp"
#include "summary/exact_values.hpp"
#include "summary/report.hpp"
#include "summary/statistics.hpp"
#include "support/node_count.hpp"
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
    EXPECT_EQ(lines[2 + s].rfind(STATISTIC_NAMES[s], 0), 0u) << lines[2 + s];
  // Each line after the table names a statistic that has not converged, or one that is constant.
  for (std::size_t k = 2 + STATISTIC_COUNT; k < lines.size(); ++k)
    EXPECT_TRUE(lines[k].rfind("warning: ", 0) == 0 || lines[k].rfind("note: ", 0) == 0)
        << lines[k];

  const std::vector<std::string> rows = linesOf(readFile(csv));
  ASSERT_EQ(rows.size(), 1u + STATISTIC_COUNT);
  EXPECT_EQ(rows[0], "statistic,mean,mcse,ess_bulk,rhat,exact,z");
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
  ASSERT_EQ(fieldsOf(rows[0], ','), (std::vector<std::string>{"statistic", "mean", "mcse",
                                                              "ess_bulk", "rhat", "exact", "z"}));
  const testing::NodeCountScope nodeCountScope(4);
  const std::optional<ExactValues> exact = exactValues(4);
  ASSERT_TRUE(exact.has_value());
  for (std::size_t s = 0; s < STATISTIC_COUNT; ++s) {
    const std::vector<std::string> cells = fieldsOf(rows[1 + s], ',');
    ASSERT_EQ(cells.size(), 7u) << rows[1 + s];
    EXPECT_EQ(cells[0], STATISTIC_NAMES[s]);
    EXPECT_NEAR(std::stod(cells[5]), exactMean(*exact, static_cast<Statistic>(s)).value(), 1e-8)
        << cells[0];
    EXPECT_GE(std::stod(cells[3]), ESS_LIMIT) << cells[0];
    EXPECT_LE(std::stod(cells[4]), RHAT_LIMIT) << cells[0];
    EXPECT_LT(std::abs(std::stod(cells[6])), 4.0) << cells[0];
  }
}

TEST_F(Summary, LeavesOutTheExactColumnsBeyondSixNodes) {
  sample({"--seed", "4", "7", "3", "20", prefix_});
  const std::string csv = prefix_ + "s.csv";
  ASSERT_EQ(summarise({"--csv", csv, "7", "3", "20", prefix_}), 0) << err_.str();
  EXPECT_EQ(linesOf(readFile(csv))[0], "statistic,mean,mcse,ess_bulk,rhat");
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
  EXPECT_EQ(err_.str().rfind("mvrcg-summary: cannot use the run record " + prefix_ + "none.run.json: ", 0), 0u)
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

TEST_F(Summary, AnswersAWrongCommandLineWithStatusTwo) {
  EXPECT_EQ(summarise({"3", "2", "20"}), 2);
  EXPECT_EQ(err_.str(),
            "mvrcg-summary: expected the 4 arguments n_vars n_itsBetweenSamples n_samples "
            "savePath, got 3 (see --help)\n");
  EXPECT_EQ(summarise({"--help"}), 0);
  EXPECT_EQ(out_.str().rfind("Usage: mvrcg-summary", 0), 0u);
}

}  // namespace
}  // namespace mvrcg
