/*
 * Calls the enumerator's entry function inside the test process and checks the exit status and
 * both output streams of each run. Expected values come from hand counts, from filtering an
 * unbounded listing, or from building the essential graph again for each listed member. Listings
 * are compared as sets or multisets, so the order of their lines is free, while headings are
 * checked by their position. Cases that read a graph write it to the temporary directory first,
 * and one of them also changes the working directory and has to put it back.
 */
#include "tools/enumerate_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "essential/essential_graph.hpp"
#include "graph/edge_list.hpp"
#include "graph/sample_reader.hpp"
#include "summary/statistics.hpp"
#include "support/graph_builder.hpp"
#include "support/text_fields.hpp"

namespace mvrcg::tools {
namespace {

// What one run leaves behind: the returned status and the full text of each stream, kept apart so
// that a test can demand that one of them stays empty.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Hands string streams to runEnumerate, so no process is started. Arguments are given without the
// program name.
Outcome enumerate(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  const int status = runEnumerate(arguments, out, err);
  return {status, out.str(), err.str()};
}

// The cells of an aligned table line: the statistic's name, then the blank-separated cells.
std::vector<std::string> cellsOf(const std::string& line, const std::string& name) {
  // The name is cut off by its length and not split at blanks, so a name of several words stays
  // one cell. The line must be at least as long as the name, or substr throws.
  std::vector<std::string> cells = {name};
  std::istringstream in(line.substr(name.size()));
  for (std::string cell; in >> cell;) cells.push_back(cell);
  return cells;
}

// The graphs of at most two edges are counted by hand: the empty graph, the P = n(n-1)/2 single
// undirected edges, the C(P, 2) pairs of undirected edges (disjoint or meeting in a node that
// is no collider) and the n C(n-1, 2) colliders a -> c <- b. The list within a bound is the
// full list filtered by its number of edges.
TEST(Enumerate, CountsTheGraphsWithinTheBounds) {
  for (const std::int32_t n : {2, 3, 4, 5}) {
    const std::int64_t pairs = n * (n - 1) / 2;
    // For n = 4 there are 6 pairs, which gives 1 + 6 + 15 + 12 = 34. For n = 2 the last two terms
    // vanish and 2 graphs remain.
    const std::int64_t atMostTwo = 1 + pairs + pairs * (pairs - 1) / 2 + n * (n - 1) * (n - 2) / 2;
    const Outcome two = enumerate({"--max-edges", "2", std::to_string(n)});
    EXPECT_EQ(two.status, 0);
    const std::vector<std::string> lines = testing::linesOf(two.out);
    // Stops the test before lines[2] is read. With a bound given, its line pushes the count from
    // the second line to the third.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "bounds: --max-edges 2");
    EXPECT_EQ(lines[2], "essential graphs: " + std::to_string(atMostTwo)) << n;
    for (const std::int32_t m : {0, 1, 3}) {
      std::int64_t within = 0;
      for (const std::string& line :
           testing::linesOf(enumerate({"--list", std::to_string(n)}).out)) {
        // Edges are separated by commas, so "0-1, 0-2" has one comma and two edges. The text for
        // the empty graph has no comma either and would count as one edge, hence its own case.
        const auto edges = line == "(no edges)" ? 0 : 1 + std::count(line.begin(), line.end(), ',');
        within += edges <= m ? 1 : 0;
      }
      // One line is printed for each graph, so the number of lines is the number of graphs. On
      // three nodes the bounds 0, 1 and 3 leave 1, 4 and 11 of them.
      const Outcome listed =
          enumerate({"--list", "--max-edges", std::to_string(m), std::to_string(n)});
      EXPECT_EQ(static_cast<std::int64_t>(testing::linesOf(listed.out).size()), within)
          << n << " " << m;
    }
  }
  // The three pairs can each be empty or undirected, 2^3 = 8 graphs. These are the 11 graphs on
  // three nodes without the 3 colliders.
  const Outcome none = enumerate({"--max-bidirected", "0", "--max-directed", "0", "3"});
  EXPECT_EQ(testing::linesOf(none.out)[2], "essential graphs: 8");  // the undirected graphs
  // The 3 is taken as the bound's value here, so n is missing. The next line has an n but a
  // negative bound.
  EXPECT_EQ(enumerate({"--max-edges", "3"}).status, 2);
  EXPECT_EQ(enumerate({"--max-edges", "-1", "3"}).status, 2);
}

TEST(Enumerate, PrintsTheExactMeansOnThreeNodes) {
  const Outcome outcome = enumerate({"3"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  const std::vector<std::string> lines = testing::linesOf(outcome.out);
  // Three heading lines come before one row for each statistic. The assertion also guards the
  // indexing below.
  ASSERT_EQ(lines.size(), 3u + STATISTIC_COUNT);
  EXPECT_EQ(lines[0], "nodes: 3");
  EXPECT_EQ(lines[1], "essential graphs: 11");
  EXPECT_EQ(cellsOf(lines[2], "statistic"),
            (std::vector<std::string>{"statistic", "total", "mean", "decimal"}));
  // Counted by hand over the 11 essential graphs listed in the next test.
  const std::vector<std::vector<std::string>> expected = {
      {"12", "12/11", "1.090909091"},
      {"6", "6/11", "0.5454545455"},
      {"0", "0", "0"},
      {"18", "18/11", "1.636363636"},
      {"11", "1", "1"},
      {"8", "8/11", "0.7272727273"},
  };
  // The expected rows follow the order of statisticRow, so a change in that table's order needs
  // the same change here. A mean is the total over 11 in lowest terms, so 11/11 is expected as
  // "1", and the decimals carry ten significant digits.
  for (std::size_t s = 0; s < STATISTIC_COUNT; ++s) {
    std::vector<std::string> row = {statisticRow(s).name};
    row.insert(row.end(), expected[s].begin(), expected[s].end());
    EXPECT_EQ(cellsOf(lines[3 + s], statisticRow(s).name), row);
  }
}

// Uses multisets, because a set would hide a graph that is listed twice.
TEST(Enumerate, ListsEveryEssentialGraphOnThreeNodesOnce) {
  // The empty graph, the single undirected edges, the undirected paths, the colliders and the
  // undirected triangle.
  const char* byHand[] = {"",           "0-1",        "0-2",          "1-2",
                          "0-1, 0-2",   "0-1, 1-2",   "0-2, 1-2",     "1->0, 2->0",
                          "0->1, 2->1", "0->2, 1->2", "0-1, 0-2, 1-2"};
  std::multiset<std::string> expected;
  // Passing each text through graphOf and edgesOf gives it the library's own spelling, so the
  // order in which the edges are typed above does not matter.
  for (const char* edges : byHand) expected.insert(testing::edgesOf(testing::graphOf(3, edges)));
  // The second command puts n before the options and asks for two threads. It must give the same
  // graphs, in whatever order they come.
  for (const auto& arguments : {std::vector<std::string>{"--list", "3"},
                                std::vector<std::string>{"3", "--threads", "2", "--list"}}) {
    const Outcome outcome = enumerate(arguments);
    EXPECT_EQ(outcome.status, 0);
    const std::vector<std::string> lines = testing::linesOf(outcome.out);
    EXPECT_EQ(std::multiset<std::string>(lines.begin(), lines.end()), expected);
  }
}

// The file's graph is written by hand; its members are checked against the essential graph that
// the essential layer builds for each of them, and the count against the lines.
TEST(Enumerate, ListsTheMembersOfAnEssentialGraph) {
  const std::filesystem::path folder = ::testing::TempDir() + "enumerate_members";
  std::filesystem::create_directories(folder);
  // In the matrices a 1 in row a, column b with -1 in the mirrored cell is a -> b, and 2 in both
  // cells is undirected. In the first case each edge into the collider may also be bidirected
  // while 2->3 is fixed, so there are 2 * 2 = 4 members. The triangle has 1 + 6 + 6 = 13 ordered
  // partitions, into one, two and three blocks.
  const struct {
    const char* label;
    const char* matrix;
    const char* essential;
    std::size_t members;
  } cases[] = {
      {"a collider with a directed edge out of it",
       "V0,V1,V2,V3\n0,0,1,0\n0,0,1,0\n-1,-1,0,1\n0,0,-1,0\n", "0->2, 1->2, 2->3", 4},
      {"the undirected triangle: the 13 ordered partitions of its nodes",
       "V0,V1,V2\n0,2,2\n2,0,2\n2,2,0\n", "0-1, 0-2, 1-2", 13},
      {"no nodes", "\n", "(no edges)", 1},
  };
  for (const auto& c : cases) {
    const std::string path = (folder / "graph.eNet").string();
    // The unnamed stream is closed at the end of this statement, so the whole text is in the file
    // before the run opens it.
    std::ofstream(path) << c.matrix;
    const Outcome outcome = enumerate({"--members", path});
    EXPECT_EQ(outcome.status, 0) << c.label;
    EXPECT_EQ(outcome.err, "") << c.label;
    const std::vector<std::string> lines = testing::linesOf(outcome.out);
    // The essential graph and the count take the first two lines, and one line follows for each
    // member.
    ASSERT_EQ(lines.size(), c.members + 2) << c.label;
    EXPECT_EQ(lines[0], std::string("essential graph: ") + c.essential) << c.label;
    EXPECT_EQ(lines[1], "members: " + std::to_string(c.members)) << c.label;
    const GraphMatrix essential = std::get<GraphMatrix>(readMatrixFile(path, 32));
    // A set drops repeated lines, so its size equals the count only when all members differ.
    const std::set<std::string> members(lines.begin() + 2, lines.end());
    EXPECT_EQ(members.size(), c.members) << c.label;
    // Each member is read back and must lead to the graph in the file. The printed text for no
    // edges is turned into the empty string, the form in which graphOf is given a graph without
    // edges.
    for (const std::string& member : members)
      EXPECT_EQ(
          essentialGraphOf(testing::graphOf(essential.nodes(), member == NO_EDGES ? "" : member)),
          essential)
          << c.label << ": " << member;
  }
}

TEST(Enumerate, RefusesToListWhatIsNoEssentialGraphOrTooLarge) {
  const std::filesystem::path folder = ::testing::TempDir() + "enumerate_members_refused";
  std::filesystem::create_directories(folder);
  std::string complete = "V0,V1,V2,V3,V4,V5,V6\n";
  // Every pair of the 7 nodes gets an undirected edge, 7 * 6 / 2 = 21 edges, above the limit of
  // 15.
  for (int a = 0; a < 7; ++a)
    for (int b = 0; b < 7; ++b) complete += (a == b ? "0" : "2") + std::string(b == 6 ? "\n" : ",");
  // Builds a header of 33 names, V0 to V32, one more than are read. No rows follow, as the header
  // alone has to be refused.
  std::string wide;
  for (int v = 0; v < 33; ++v) wide += (v ? ",V" : "V") + std::to_string(v);
  // The single directed edge is refused because the essential graph on two adjacent nodes is
  // undirected. In the last case both mirrored cells hold 1, which is no edge, and the message
  // points to the second row, the file's third line.
  const struct {
    const char* label;
    std::string matrix;
    const char* problem;
  } cases[] = {
      {"a reversible directed edge", "V0,V1\n0,1\n-1,0\n",
       "graph.eNet is not the essential graph of any MVR chain graph"},
      {"21 edges", complete,
       "cannot list the members of the class of graph.eNet: the members of a class are listed for "
       "graphs of at most 15 edges (3^15 orientations to try), not 21"},
      {"33 nodes", wide + "\n",
       "cannot list the members of a class: graph.eNet:1: the header names 33 nodes, more than the "
       "32 that are read here"},
      {"no graph", "V0,V1\n0,1\n1,0\n", "cannot list the members of a class: graph.eNet:3: "},
  };
  const auto here = std::filesystem::current_path();
  // The messages repeat the path as it was given, so running inside the folder lets the expected
  // texts hold the bare file name. The checks in the loop are EXPECT ones, which do not leave the
  // test, so the old directory is restored after a failed check too.
  std::filesystem::current_path(folder);
  for (const auto& c : cases) {
    std::ofstream("graph.eNet") << c.matrix;
    const Outcome outcome = enumerate({"--members", "graph.eNet"});
    EXPECT_EQ(outcome.status, 1) << c.label;
    EXPECT_EQ(outcome.out, "") << c.label;
    // Compares only the start of the message, since the last case leaves the reader's detail open.
    EXPECT_EQ(outcome.err.rfind(std::string("mvrcg-enumerate: ") + c.problem, 0), 0u)
        << c.label << ": " << outcome.err;
  }
  std::filesystem::current_path(here);
}

// Status 2 marks a wrong command line, while 1 is kept for input that cannot be used. Of the texts
// refused as n, "3x" shows that a leading number is not enough, and "-1" is judged as an n, not as
// an option.
TEST(Enumerate, AnswersAWrongCommandLineWithStatusTwo) {
  const std::string usage =
      "Usage: mvrcg-enumerate [--threads T] [--list] [--max-X K ...] n   (n from 0 to 6)\n"
      "   or: mvrcg-enumerate --members GRAPH\n";
  const struct {
    std::vector<std::string> arguments;
    const char* problem;
  } cases[] = {
      {{}, "missing n"},
      {{"7"}, "n must be a whole number from 0 to 6, got '7'"},
      {{"-1"}, "n must be a whole number from 0 to 6, got '-1'"},
      {{"3x"}, "n must be a whole number from 0 to 6, got '3x'"},
      {{""}, "n must be a whole number from 0 to 6, got ''"},
      {{"3", "4"}, "unexpected argument '4'"},
      {{"--count", "3"}, "unknown option '--count'"},
      {{"--threads", "0", "3"}, "--threads needs a count from 1 to 1024"},
      {{"3", "--threads"}, "--threads needs a count from 1 to 1024"},
      {{"--members", "g.eNet", "3"}, "--members takes no n and no other option"},
      {{"--list", "--members", "g.eNet"}, "--members takes no n and no other option"},
      {{"--members", "g.eNet", "--max-edges", "2"}, "--members takes no n and no other option"},
      {{"--threads", "2", "--members", "g.eNet"}, "--members takes no n and no other option"},
      {{"--members"}, "--members needs a value"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = enumerate(c.arguments);
    EXPECT_EQ(outcome.status, 2) << c.problem;
    EXPECT_EQ(outcome.out, "") << c.problem;
    // The text is compared in full: one line for the problem, then the short usage, and nothing
    // else.
    EXPECT_EQ(outcome.err, std::string("mvrcg-enumerate: ") + c.problem + "\n" + usage);
  }
}

// Of the two options the first one given decides. Both win over mistakes elsewhere on the line,
// such as an unknown option before --help or an n of 9 before --version.
TEST(Enumerate, AnswersHelpAndVersionWithStatusZeroWithoutEnumerating) {
  const std::string version = std::string("mvrcg-enumerate ") + MVRCG_VERSION + "\n";
  const struct {
    std::vector<std::string> arguments;
    bool help;
  } cases[] = {
      {{"--help"}, true},
      {{"3", "--help", "--version"}, true},
      {{"--no-such-option", "--help"}, true},
      {{"--version"}, false},
      {{"--version", "--help"}, false},
      {{"9", "--version"}, false},
  };
  for (const auto& c : cases) {
    const Outcome outcome = enumerate(c.arguments);
    const std::string label = c.arguments.front() + " ... " + c.arguments.back();
    EXPECT_EQ(outcome.status, 0) << label;
    EXPECT_EQ(outcome.err, "") << label;
    // Help is checked by its start and two option entries, so other wording in it can change
    // freely. The version line must match completely.
    if (c.help) {
      EXPECT_EQ(
          outcome.out.rfind("Usage: mvrcg-enumerate [--threads T] [--list] [--max-X K ...] n", 0),
          0u)
          << label;
      EXPECT_NE(outcome.out.find("\n  --list "), std::string::npos) << label;
      EXPECT_NE(outcome.out.find("\n  --version "), std::string::npos) << label;
    } else {
      EXPECT_EQ(outcome.out, version) << label;
    }
  }
}

}  // namespace
}  // namespace mvrcg::tools
