#include <gtest/gtest.h>

#include <sstream>

#include "counting/chain_graph_count.hpp"
#include "counting/count_estimate.hpp"
#include "counting/count_outcome.hpp"
#include "counting/count_run.hpp"
#include "enumeration/equivalence_classes.hpp"
#include "summary/exact_values.hpp"
#include "support/graph_enumeration.hpp"

namespace mvrcg {
namespace {

// The MVR chain graphs found by brute force: every graph of directed and bidirected edges
// without a semi-directed cycle (up to four nodes), and the members of all classes of the
// enumeration (up to five; six in the long tests).
TEST(ChainGraphCount, IsTheNumberOfMvrChainGraphsFoundByBruteForce) {
  for (std::int32_t n = 0; n <= 4; ++n) {
    std::uint64_t graphs = 0;
    testing::forEachChainGraph(n, [&](const GraphMatrix&) { ++graphs; });
    EXPECT_EQ(chainGraphCount(n), std::to_string(graphs)) << n;
  }
  for (std::int32_t n = 0; n <= 5; ++n) {
    std::uint64_t members = 0;
    for (const auto& c : enumeration::equivalenceClasses(n, 2)) members += c.memberCount;
    EXPECT_EQ(chainGraphCount(n), std::to_string(members)) << n;
  }
  // Past 64 bits the terms are kept whole: a(20) lies between 2^252 and 2^253 (about 9.9e75),
  // as 2^(n(n-1)/2) = 2^190 ordered pairs alone would not reach.
  EXPECT_EQ(chainGraphCount(20).size(), 76u);
}

// The graphs of at most two edges, counted by kind, against the enumeration within the same
// bounds.
TEST(SmallGraphCount, IsTheEnumeratedNumberWithinTheBounds) {
  std::vector<EdgeBounds> boundsList(6);
  boundsList[1].maxDegree = 1;
  boundsList[2].maxDirected = 1;
  boundsList[3].maxUndirected = 1;
  boundsList[4].maxEdges = 1;
  boundsList[5].maxBidirected = 0;
  boundsList[5].maxUndirected = 0;
  for (std::int32_t n = 0; n <= 5; ++n) {
    for (EdgeBounds bounds : boundsList) {
      const std::uint64_t counted = smallGraphCount(n, bounds);
      if (!bounds.maxEdges) bounds.maxEdges = 2;
      EXPECT_EQ(counted, enumeratedValues(n, 2, bounds).essentialGraphs)
          << n << " " << boundsText(bounds);
    }
  }
}

TEST(CountEstimate, NamesItsShares) {
  EXPECT_EQ(shareNamed("no_bidirected"), Share::NoBidirected);
  EXPECT_EQ(shareNamed("undirected_only"), Share::UndirectedOnly);
  EXPECT_FALSE(shareNamed("bidirected"));
  // A share is also named by its statistic's names.
  EXPECT_EQ(shareNamed("no_directed_no_bidirected"), Share::UndirectedOnly);
  EXPECT_EQ(shareNamed("no bidirected edge"), Share::NoBidirected);
  EXPECT_FALSE(shareNamed("adjacencies"));
  EXPECT_EQ(shareNames(), "no_bidirected or undirected_only");
  EXPECT_STREQ(shareName(Share::UndirectedOnly), "undirected_only");
}

// A set of at most two edges is known exactly: no level, no error.
TEST(CountEstimate, TakesASmallSetExactly) {
  CountSettings settings;
  settings.n = 9;
  settings.bounds.maxEdges = 2;
  const CountEstimate estimate = estimateCount(settings);
  EXPECT_TRUE(estimate.levels.empty());
  EXPECT_EQ(estimate.baseSize, 1u + 36 + 630 + 9 * 28);
  EXPECT_DOUBLE_EQ(estimate.estimate, 1.0 + 36 + 630 + 9 * 28);
  EXPECT_EQ(estimate.standardError, 0.0);
}

// On up to two nodes no graph has two edges: every set is known exactly, a count and a share.
TEST(CountEstimate, TakesEveryGraphOnUpToTwoNodesExactly) {
  const struct {
    std::int32_t n;
    Share share;
    double exact;
  } cases[] = {{0, Share::None, 1},         {1, Share::None, 1},
               {2, Share::None, 2},         {0, Share::NoBidirected, 1},
               {1, Share::NoBidirected, 1}, {1, Share::UndirectedOnly, 1}};
  for (const auto& c : cases) {
    CountSettings settings;
    settings.n = c.n;
    settings.share = c.share;
    const CountEstimate estimate = estimateCount(settings);
    EXPECT_TRUE(estimate.levels.empty()) << c.n;
    EXPECT_DOUBLE_EQ(estimate.estimate, c.exact) << c.n;
    EXPECT_EQ(estimate.standardError, 0.0) << c.n;
  }
}

// Each level's set is connected and lies within the one before; the seed and the number of
// chains fix the estimate.
TEST(CountEstimate, DescendsThroughConnectedNestedSetsReproducibly) {
  CountSettings settings;
  settings.n = 5;
  settings.threads = 2;
  settings.relativeError = 0.1;
  settings.seed = 4;
  settings.share = Share::UndirectedOnly;
  const CountEstimate estimate = estimateCount(settings);
  ASSERT_GE(estimate.levels.size(), 2u);
  for (std::size_t i = 0; i < estimate.levels.size(); ++i) {
    const LevelRatio& level = estimate.levels[i];
    EXPECT_FALSE(boundsProblem(level.outer, 5)) << boundsText(level.outer);
    if (i > 0) {
      EXPECT_EQ(level.outer, estimate.levels[i - 1].inner);
    }
    // A ratio of 1 where two bounds give one set: no essential graph on up to six nodes has
    // exactly one directed edge and no bidirected one (mvrcg-enumerate counts them alike).
    EXPECT_GT(level.ratio, 0.0);
    EXPECT_LE(level.ratio, 1.0);
  }
  EXPECT_EQ(estimate.levels.back().inner.maxBidirected, 0);
  EXPECT_EQ(estimate.levels.back().inner.maxDirected, 0);
  const CountEstimate again = estimateCount(settings);
  EXPECT_EQ(again.estimate, estimate.estimate);
  EXPECT_LT(estimate.low, estimate.estimate);
  EXPECT_GT(estimate.high, estimate.estimate);
}

using testing::count;

TEST(CountRun, RefusesWrongCommandLines) {
  const struct {
    std::vector<std::string> arguments;
    std::string problem;
  } cases[] = {
      {{}, "missing n"},
      {{"5", "6"}, "unexpected argument '6'"},
      {{"--rel-error", "0", "5"},
       "--rel-error takes a number of at least 0.001 and below 1, not '0' (the transitions grow as "
       "1 / R^2)"},
      {{"--rel-error", "1e-300", "5"},
       "--rel-error takes a number of at least 0.001 and below 1, not '1e-300' (the transitions "
       "grow as 1 / "
       "R^2)"},
      {{"--rel-error", "1", "5"},
       "--rel-error takes a number of at least 0.001 and below 1, not '1' (the transitions grow as "
       "1 / R^2)"},
      {{"--share", "all", "5"}, "--share takes no_bidirected or undirected_only, not 'all'"},
      {{"--threads", "0", "5"}, "--threads takes an integer from 1 to 1024, not '0'"},
      {{"--max-edges", "x", "5"}, "--max-edges takes an integer from 0 to 2147483647, not 'x'"},
      {{"--frobnicate", "1", "5"}, "unknown option '--frobnicate'"},
      {{"--seed"}, "--seed needs a value"},
      {{"--kernel", "global", "5"}, "--kernel takes local, mixed or component, not 'global'"},
  };
  for (const auto& c : cases) {
    const testing::CountOutcome outcome = count(c.arguments);
    EXPECT_EQ(outcome.status, 2) << c.problem;
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), "mvrcg-count: " + c.problem);
  }
  const testing::CountOutcome cut = count({"--max-undirected", "1", "5"});
  EXPECT_EQ(cut.status, 2);
  EXPECT_NE(cut.err.find("cannot reach from the empty graph"), std::string::npos) << cut.err;
  EXPECT_EQ(count({"--help"}).status, 0);
  EXPECT_EQ(count({"--version"}).out.rfind("mvrcg-count ", 0), 0u);
}

TEST(CountRun, PrintsTheEstimateBesideTheExactValues) {
  const testing::CountOutcome outcome = count({"--threads", "2", "--rel-error", "0.2", "4"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  for (const char* line : {"nodes: 4\n", "set: all\n", "exact: 224\n", "MVR chain graphs: 1688\n",
                           "exact base: --max-edges 2: 34 graphs\n"})
    EXPECT_NE(outcome.out.find(line), std::string::npos) << line << outcome.out;
  const testing::CountOutcome share =
      count({"--threads", "2", "--rel-error", "0.2", "--share", "no_bidirected", "4"});
  EXPECT_NE(share.out.find("share: no_bidirected\n"), std::string::npos) << share.out;
  EXPECT_EQ(share.out.find("MVR chain graphs"), std::string::npos);
}

// The seed first on standard output, given or drawn; each finished level on standard error
// unless --quiet; --kernel mixed draws other chains to an estimate of the same count.
TEST(CountRun, ShowsItsSeedAndEachLevelAsItFinishes) {
  const testing::CountOutcome given =
      count({"--seed", "77", "--threads", "2", "--rel-error", "0.2", "4"});
  ASSERT_EQ(given.status, 0) << given.err;
  EXPECT_EQ(given.out.rfind("seed: 77\n", 0), 0u) << given.out;
  const auto levels = std::stoul(given.out.substr(given.out.find("levels: ") + 8));
  ASSERT_GT(levels, 1u);
  std::istringstream lines(given.err);
  std::string line;
  std::size_t k = 0;
  while (std::getline(lines, line)) {
    ++k;
    EXPECT_EQ(line.rfind("mvrcg-count: level " + std::to_string(k) + " of " +
                             std::to_string(levels) + ": ratio ",
                         0),
              0u)
        << line;
    EXPECT_NE(line.find(" s so far"), std::string::npos) << line;
  }
  EXPECT_EQ(k, levels) << given.err;

  const testing::CountOutcome quiet =
      count({"--quiet", "--seed", "77", "--threads", "2", "--rel-error", "0.2", "4"});
  EXPECT_EQ(quiet.err, "");
  const auto withoutTime = [](const std::string& out) { return out.substr(0, out.find("time: ")); };
  EXPECT_EQ(withoutTime(quiet.out), withoutTime(given.out));

  const testing::CountOutcome drawn =
      count({"--quiet", "--threads", "2", "--rel-error", "0.2", "4"});
  const testing::CountOutcome again =
      count({"--quiet", "--threads", "2", "--rel-error", "0.2", "4"});
  ASSERT_EQ(drawn.out.rfind("seed: ", 0), 0u) << drawn.out;
  EXPECT_NE(drawn.out.substr(0, drawn.out.find('\n')), again.out.substr(0, again.out.find('\n')));
  const std::string seed = drawn.out.substr(6, drawn.out.find('\n') - 6);
  const testing::CountOutcome repeated =
      count({"--quiet", "--seed", seed, "--threads", "2", "--rel-error", "0.2", "4"});
  EXPECT_EQ(withoutTime(repeated.out), withoutTime(drawn.out));

  const testing::CountOutcome mixed = count({"--quiet", "--seed", "77", "--kernel", "mixed",
                                             "--threads", "2", "--rel-error", "0.2", "4"});
  ASSERT_EQ(mixed.status, 0) << mixed.err;
  EXPECT_NE(mixed.out.find("kernel: mixed\n"), std::string::npos) << mixed.out;
  EXPECT_NE(mixed.out.find("exact: 224\n"), std::string::npos);
  const auto estimateOf = [](const std::string& out) {
    const std::size_t start = out.find("estimate: ");
    return out.substr(start, out.find('\n', start) - start);
  };
  EXPECT_NE(estimateOf(mixed.out), estimateOf(given.out));
}

}  // namespace
}  // namespace mvrcg
