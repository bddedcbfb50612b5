/*
 * Checks that matrix text is read back as the graph it was written from, and that bad text is
 * refused with a message naming the line and the fault. The parser is first tried on text in
 * memory: written graphs, a table of single faults, then cut and randomly changed copies of one
 * valid text. The fixture's tests go through real files, where a failed read and a parse error
 * must both name the path. A result holds either a graph or a problem, so each test asserts which
 * one it has before using it.
 */
#include "graph/sample_reader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "graph/sample_file.hpp"
#include "support/graph_builder.hpp"
#include "support/scratch_folder.hpp"

namespace mvrcg {
namespace {

using testing::graphOf;

// 0 -> 1 and 1 <-> 2, the example of the matrix text.
constexpr const char* VALID = "V0,V1,V2\n0,1,0\n-1,0,3\n0,3,0\n";

// Covers the smallest graphs as well: no nodes is written as a lone line end and one node as a
// single 0, and both must come back as equal graphs.
TEST(ParseMatrixText, ReadsBackWhatIsWritten) {
  const struct {
    std::int32_t n;
    const char* edges;
  } cases[] = {
      {0, ""}, {1, ""}, {2, "1->0"}, {3, "0->1, 0-2, 1<->2"}, {5, "0-1, 2->3, 3<->4, 4->0"}};
  for (const auto& c : cases) {
    const GraphMatrix graph = graphOf(c.n, c.edges);
    const ReadResult read = parseMatrixText(matrixText(graph), "g.eNet", c.n);
    ASSERT_TRUE(std::holds_alternative<GraphMatrix>(read)) << c.edges;
    EXPECT_EQ(std::get<GraphMatrix>(read), graph) << c.edges;
  }
}

TEST(ParseMatrixText, TakesWindowsLineEnds) {
  // The carriage return must not count as part of the last header name or the last cell of a row,
  // or V2 and the closing 0 would be refused.
  const ReadResult read = parseMatrixText("V0,V1,V2\r\n0,1,0\r\n-1,0,3\r\n0,3,0\r\n", "g.eNet", 3);
  ASSERT_TRUE(std::holds_alternative<GraphMatrix>(read));
  EXPECT_EQ(std::get<GraphMatrix>(read), graphOf(3, "0->1, 1<->2"));
}

TEST(ParseMatrixText, NamesTheLineAndTheFaultOfAMalformedFile) {
  const struct {
    // The count the caller expects, which the text must match. Even with 0 nodes an empty text is
    // refused, as the header's line end is still required.
    std::int32_t n;
    const char* text;
    const char* error;
  } cases[] = {
      {3, "", "g.eNet:1: the file is empty, expected a header line"},
      {0, "", "g.eNet:1: the file is empty, expected a header line"},
      {3, "V0,V1,V2", "g.eNet:1: the file ends inside this line, before its line end (cut short?)"},
      {3, "V0,V1,V2\n0,1,0\n-1,0",
       "g.eNet:3: the file ends inside this line, before its line end (cut short?)"},
      {3, "V0,V1,V2\n0,1,0\n-1,0,3\n",
       "g.eNet:3: the file ends after 2 rows, expected 3 rows (cut short?)"},
      {3, "V0,V1,V2\n", "g.eNet:1: the file ends after 0 rows, expected 3 rows (cut short?)"},
      {3, "V0,V1,V2\n0,1,0\n-1,0,3\n0,3,0\n\n",
       "g.eNet:5: text after the last row, expected 3 rows"},
      {3, "V0,V2,V1\n0,1,0\n-1,0,3\n0,3,0\n", "g.eNet:1: header entry 2 is 'V2', expected 'V1'"},
      {3, "V0, V1,V2\n0,1,0\n-1,0,3\n0,3,0\n", "g.eNet:1: header entry 2 is ' V1', expected 'V1'"},
      {3, "V0,V1,V2,\n0,1,0\n-1,0,3\n0,3,0\n", "g.eNet:1: header entry 4 is '', expected 'V3'"},
      {3, "v0,v1,v2\n0,1,0\n-1,0,3\n0,3,0\n", "g.eNet:1: header entry 1 is 'v0', expected 'V0'"},
      {3, "V0,V1,V2,V3\n0,1,0\n-1,0,3\n0,3,0\n",
       "g.eNet:1: header names 4 nodes, expected 3 nodes"},
      {3, "V0,V1\n0,1\n-1,0\n", "g.eNet:1: header names 2 nodes, expected 3 nodes"},
      {0, "V0\n0\n", "g.eNet:1: header names 1 node, expected 0 nodes"},
      {3, "\n0,1,0\n-1,0,3\n0,3,0\n", "g.eNet:1: header names 0 nodes, expected 3 nodes"},
      {3, "V0,V1,V2\n0,1\n-1,0,3\n0,3,0\n", "g.eNet:2: row 0 has 2 cells, expected 3 cells"},
      {3, "V0,V1,V2\n0,1,0,\n-1,0,3\n0,3,0\n", "g.eNet:2: row 0 has 4 cells, expected 3 cells"},
      {3, "V0,V1,V2\n0,1,0\n-1,0,4\n0,3,0\n",
       "g.eNet:3: cell [1][2] is '4', not an edge code (-1, 0, 1, 2 or 3)"},
      {3, "V0,V1,V2\n0,1,-2\n-1,0,3\n0,3,0\n",
       "g.eNet:2: cell [0][2] is '-2', not an edge code (-1, 0, 1, 2 or 3)"},
      {3, "V0,V1,V2\n0,+1,0\n-1,0,3\n0,3,0\n",
       "g.eNet:2: cell [0][1] is '+1', not an edge code (-1, 0, 1, 2 or 3)"},
      {3, "V0,V1,V2\n0, 1,0\n-1,0,3\n0,3,0\n",
       "g.eNet:2: cell [0][1] is ' 1', not an edge code (-1, 0, 1, 2 or 3)"},
      {3, "V0,V1,V2\n0,,0\n-1,0,3\n0,3,0\n",
       "g.eNet:2: cell [0][1] is '', not an edge code (-1, 0, 1, 2 or 3)"},
      {3, "V0,V1,V2\n0,01,0\n-1,0,3\n0,3,0\n",
       "g.eNet:2: cell [0][1] is '01', not an edge code (-1, 0, 1, 2 or 3)"},
      {3, "V0,V1,V2\n0,1.0,0\n-1,0,3\n0,3,0\n",
       "g.eNet:2: cell [0][1] is '1.0', not an edge code (-1, 0, 1, 2 or 3)"},
      {3, "V0,V1,V2\n0,99999999999,0\n-1,0,3\n0,3,0\n",
       "g.eNet:2: cell [0][1] is '99999999999', not an edge code (-1, 0, 1, 2 or 3)"},
      {3, "V0,V1,V2\n0,1,0\n-1,0,3\n0,3,x\n",
       "g.eNet:4: cell [2][2] is 'x', not an edge code (-1, 0, 1, 2 or 3)"},
      {3, "V0,V1,V2\n0,1,0\n-1,2,3\n0,3,0\n", "g.eNet:3: diagonal cell [1][1] is 2, expected 0"},
      {3, "V0,V1,V2\n3,1,0\n-1,0,3\n0,3,0\n", "g.eNet:2: diagonal cell [0][0] is 3, expected 0"},
      {3, "V0,V1,V2\n0,1,0\n1,0,3\n0,3,0\n",
       "g.eNet:3: cell [1][0] is 1 but cell [0][1] is 1, so it must be -1"},
      {3, "V0,V1,V2\n0,1,0\n-1,0,3\n0,2,0\n",
       "g.eNet:4: cell [2][1] is 2 but cell [1][2] is 3, so it must be 3"},
      {3, "V0,V1,V2\n0,1,2\n-1,0,3\n0,3,0\n",
       "g.eNet:4: cell [2][0] is 0 but cell [0][2] is 2, so it must be 2"},
      {2, "V0,V1\n0,1\n\x01\xff,0\n",
       "g.eNet:3: cell [1][0] is '\\x01\\xff', not an edge code (-1, 0, 1, 2 or 3)"},
      {2, "V0,V1\n0,1\n-1,0000000000000000000000000000000000\n",
       "g.eNet:3: cell [1][1] is '000000000000000000000000...', not an edge code (-1, 0, 1, 2 or "
       "3)"},
  };
  for (const auto& c : cases) {
    const ReadResult read = parseMatrixText(c.text, "g.eNet", c.n);
    // Null when the text was accepted as a graph, so the assertion has to stop the test before the
    // problem is described.
    const auto* error = std::get_if<Problem>(&read);
    ASSERT_NE(error, nullptr) << c.error;
    EXPECT_EQ(describe(*error), c.error);
  }
}

// Damaged copies of a valid text: every cut, and many random byte changes. Each is either
// refused with a line inside the text, or read as a graph that keeps the matrix invariants.
TEST(ParseMatrixText, NeverAcceptsABrokenGraphFromDamagedText) {
  const std::string valid = VALID;
  const auto lineCount = [](const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  };
  // Runs from the empty text to the one lacking just its final line end. That last cut has every
  // cell, yet must be refused, since a file cut there cannot be told from one cut inside a cell.
  for (std::size_t cut = 0; cut < valid.size(); ++cut) {
    const ReadResult read = parseMatrixText(valid.substr(0, cut), "g.eNet", 3);
    ASSERT_TRUE(std::holds_alternative<Problem>(read)) << "cut at " << cut;
  }
  // The fixed seed gives the same sequence with every standard library, so a failing trial comes
  // back on each run.
  std::mt19937 engine(2024);
  std::size_t accepted = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    std::string text = valid;
    const int changes = 1 + trial % 3;
    for (int k = 0; k < changes; ++k) {
      // The text cannot become empty here: it starts with 28 characters and a trial erases at most
      // three, so the remainder is never taken by zero.
      const std::size_t at = engine() % text.size();
      switch (engine() % 3) {
        case 0:
          text[at] = static_cast<char>(engine() % 256);
          break;
        case 1:
          text.erase(at, 1);
          break;
        default:
          // Picks among the nine characters the format itself uses, leaving out the string's
          // closing zero. Such insertions get further into the parser than random bytes tend to.
          text.insert(at, 1, "-0123,\nV\r"[engine() % 9]);
          break;
      }
    }
    const ReadResult read = parseMatrixText(text, "g.eNet", 3);
    if (const auto* error = std::get_if<Problem>(&read)) {
      EXPECT_GE(error->line, 1u) << text;
      EXPECT_LE(error->line, lineCount(text)) << text;
      continue;
    }
    ++accepted;
    const auto& graph = std::get<GraphMatrix>(read);
    for (std::int32_t a = 0; a < 3; ++a) {
      EXPECT_EQ(graph[a][a], EDGE_NONE) << text;
      // Goes over both orders of each pair, so a code without its partner is caught from either
      // side: a 1 at [0][1] demands -1 at [1][0], while 0, 2 and 3 demand themselves.
      for (std::int32_t b = 0; b < 3; ++b) EXPECT_EQ(graph[b][a], partnerCode(graph[a][b])) << text;
    }
  }
  // Some changes keep a valid graph (0,1,0 -> 0,3,0 with its partner, say) but few do.
  EXPECT_LT(accepted, 2000u);
}

// The reader makes graphs of the count it is asked for.
TEST(ParseMatrixText, MakesGraphsOfTheCountAskedFor) {
  const ReadResult read = parseMatrixText(VALID, "g.eNet", 3);
  ASSERT_TRUE(std::holds_alternative<GraphMatrix>(read));
  const auto& graph = std::get<GraphMatrix>(read);
  EXPECT_EQ(graph.nodes(), 3);
  EXPECT_EQ(graph.at(1, 2), EDGE_BIDIRECTED);
}

class ReadSampleFile : public ::testing::Test {
 protected:
  testing::ScratchFolder scratch_{"read"};
  // Needs scratch_ to be built first, so it has to be declared after it.
  const std::filesystem::path& folder_ = scratch_.path();
};

TEST_F(ReadSampleFile, ReadsAWrittenSample) {
  const std::string path = (folder_ / "g.eNet").string();
  const GraphMatrix graph = graphOf(4, "0-1, 1->2, 2<->3");
  ASSERT_FALSE(saveGraph(graph, path));
  const ReadResult read = readSampleFile(path, 4);
  ASSERT_TRUE(std::holds_alternative<GraphMatrix>(read));
  EXPECT_EQ(std::get<GraphMatrix>(read), graph);
}

TEST_F(ReadSampleFile, NamesAFileThatCannotBeRead) {
  const struct {
    // Owns its text, because the paths are built as temporaries in the table and a plain pointer
    // into them would dangle.
    std::string path;
    const char* reason;
  } cases[] = {{(folder_ / "missing.eNet").string(), "No such file or directory"},
               {folder_.string(), "Is a directory"}};
  for (const auto& c : cases) {
    const ReadResult read = readSampleFile(c.path, 3);
    const auto* error = std::get_if<Problem>(&read);
    ASSERT_NE(error, nullptr) << c.path;
    EXPECT_EQ(describe(*error), "cannot read " + c.path + ": " + c.reason);
  }
}

TEST_F(ReadSampleFile, NamesTheFileOfAParseError) {
  const std::string path = (folder_ / "cut.eNet").string();
  std::ofstream(path) << "V0,V1,V2\n0,1,0\n";
  const ReadResult read = readSampleFile(path, 3);
  ASSERT_TRUE(std::holds_alternative<Problem>(read));
  EXPECT_EQ(describe(std::get<Problem>(read)),
            path + ":2: the file ends after 1 row, expected 3 rows (cut short?)");
}

}  // namespace
}  // namespace mvrcg
