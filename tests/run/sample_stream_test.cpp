/*
 * Writes sample streams, one numbered graph per line after a header, and checks that reading them
 * back gives the same graphs, counts or errors. Most tests go through writeStream, which records
 * the file length after each flush, and then through readAll or firstError, which drain a reader
 * until the end or the first error. Those recorded lengths are the points at which the tests cut
 * the file, limit the reader or resume writing. Streams are written plain and gzipped, and bad
 * input is read both with graphs and for counts only, so both ways must agree. The helpers are
 * fixed to chain 3, which must match the header.
 */
#include "run/layouts/sample_stream.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "graph/edge_list.hpp"
#include "run/append_file.hpp"
#include "support/random_graphs.hpp"
#include "support/scratch_folder.hpp"

namespace mvrcg {
namespace {

using testing::ScratchFolder;

// Writes `graphs` (not none) as chain 3's stream through an AppendFile, flushed after every
// `syncEvery`.
std::vector<std::int64_t> writeStream(const std::string& path,
                                      const std::vector<GraphMatrix>& graphs,
                                      AppendFile::Compression compression, std::size_t syncEvery) {
  // The header takes its node count from the first graph, which is why `graphs` must not be empty.
  // Starting at length 0 must also replace an older file, since callers write plain and gzip
  // streams to the same path in turn.
  auto opened = AppendFile::open(path, 0, compression, streamHeader(graphs.front().nodes(), 3));
  AppendFile& file = std::get<AppendFile>(opened);
  std::vector<std::int64_t> lengths;
  for (std::size_t k = 0; k < graphs.size(); ++k) {
    appendStreamLine(file.text(), static_cast<std::int64_t>(k), graphs[k]);
    EXPECT_FALSE(file.appended());
    if ((k + 1) % syncEvery == 0) {
      EXPECT_FALSE(file.flush());
      EXPECT_FALSE(file.syncFlushed());
      // Taken only after the flush and the sync, so each entry marks a length at which the file
      // ends with a whole line. Entry k then covers the first syncEvery * (k + 1) graphs.
      lengths.push_back(file.flushedLength());
    }
  }
  // Covers the graphs left over after the last full group: 300 graphs with syncEvery 64 give
  // lengths after 64, 128, 192 and 256 graphs, and this one after 300.
  EXPECT_FALSE(file.flush());
  EXPECT_FALSE(file.syncFlushed());
  lengths.push_back(file.flushedLength());
  return lengths;
}

// Chain 3's stream of graphs on `nodes` nodes.
std::vector<GraphMatrix> readAll(
    const std::string& path, std::int32_t nodes, std::optional<Problem>& error,
    std::int64_t byteLimit = std::numeric_limits<std::int64_t>::max()) {
  SampleStreamReader reader(path, nodes, 3, byteLimit);
  std::vector<GraphMatrix> graphs;
  for (;;) {
    SampleRead sample = reader.next();
    if (auto* failure = std::get_if<Problem>(&sample)) {
      // Set only on failure and never cleared here, so a caller that reuses `error` after a
      // failure has to reset it first. The graphs read before the failure are still returned.
      error = *failure;
      return graphs;
    }
    if (std::holds_alternative<EndOfSamples>(sample)) return graphs;
    // Indices must run 0, 1, 2 without a gap, so the next one equals the number of graphs already
    // collected.
    EXPECT_EQ(std::get<NumberedGraph>(sample).index, static_cast<std::int64_t>(graphs.size()));
    graphs.push_back(std::get<NumberedGraph>(sample).graph);
  }
}

// How a stream is read: with every graph, or for the counts only.
enum class Reading { Graphs, Counts };

// The first error of chain 3's stream on `nodes` nodes, read in the way `reading`.
std::optional<Problem> firstError(const std::string& path, std::int32_t nodes, Reading reading) {
  std::optional<Problem> error;
  if (reading == Reading::Graphs) {
    readAll(path, nodes, error);
    return error;
  }
  SampleStreamReader reader(path, nodes, 3);
  for (;;) {
    SampleCountsRead sample = reader.nextCounts();
    if (auto* failure = std::get_if<Problem>(&sample)) return *failure;
    if (std::holds_alternative<EndOfSamples>(sample)) return std::nullopt;
  }
}

// The index is written as given, so 12 may follow 0 here; only the reader insists on the order. A
// graph without edges gets the words "(no edges)", because an empty edge list is refused on
// reading.
TEST(SampleStream, LinesAreTheIndexATabAndTheEdgeList) {
  GraphMatrix graph(4);
  setEdge(graph, 0, 1, EDGE_TO);
  setEdge(graph, 1, 3, EDGE_BIDIRECTED);
  std::string text = streamHeader(4, 3);
  appendStreamLine(text, 0, GraphMatrix(4));
  appendStreamLine(text, 12, graph);
  EXPECT_EQ(text, "#mvrcg-samples 1 n_vars=4 chain=3\n0\t(no edges)\n12\t" + edgesOf(graph) + "\n");
}

// Plain and gzip streams, with gzip members ended at every flush, give back every graph, also
// when cut back to any flushed length.
TEST(SampleStream, ReadsBackWhatWasWrittenAndEveryCutAtASync) {
  const std::vector<GraphMatrix> graphs = testing::chainStates(9, 17, 300, 7);
  ScratchFolder folder("sample-stream");
  for (const auto compression : {AppendFile::Compression::None, AppendFile::Compression::Gzip}) {
    const std::string path = (folder.path() / "chain.samples").string();
    const auto lengths = writeStream(path, graphs, compression, 64);
    std::optional<Problem> error;
    EXPECT_EQ(readAll(path, 9, error), graphs);
    // The streamed message is evaluated only when the check fails, so the empty optional is not
    // dereferenced on success.
    EXPECT_FALSE(error) << describe(*error);
    // Goes from the longest cut to the shortest, because resizing upwards would pad the file with
    // zero bytes instead of restoring it. The last length is skipped, as the whole file was read
    // above. The loop leaves the file at lengths[0], where the writer resumes below.
    for (std::size_t k = lengths.size() - 1; k-- > 0;) {
      std::filesystem::resize_file(path, static_cast<std::uintmax_t>(lengths[k]));
      const auto back = readAll(path, 9, error);
      EXPECT_FALSE(error) << describe(*error);
      EXPECT_EQ(back.size(), 64 * (k + 1));
      EXPECT_TRUE(std::equal(back.begin(), back.end(), graphs.begin()));
    }
    // Resumed at the first flushed length, the writer continues the same stream.
    auto opened = AppendFile::open(path, lengths[0], compression, "a header only new files get\n");
    // The header text passed to open is deliberately not a valid line: were it written at a
    // nonzero length, the read below would fail.
    AppendFile& file = std::get<AppendFile>(opened);
    // lengths[0] covers graphs 0 to 63, so the continued stream goes on with index 64.
    for (std::size_t k = 64; k < graphs.size(); ++k)
      appendStreamLine(file.text(), static_cast<std::int64_t>(k), graphs[k]);
    EXPECT_FALSE(file.flush());
    EXPECT_EQ(readAll(path, 9, error), graphs);
  }
}

// With a byte limit, the reader takes the file as ending there: what follows a flushed length
// (half a line, the start of a gzip member, as a full disk or a power loss leaves them) is never
// read, and a limit inside a line or a member is a stream cut short.
TEST(SampleStream, ReadsOnlyTheBytesUpToTheLimit) {
  const std::vector<GraphMatrix> graphs = testing::chainStates(9, 17, 300, 7);
  ScratchFolder folder("sample-stream-limit");
  for (const auto compression : {AppendFile::Compression::None, AppendFile::Compression::Gzip}) {
    const std::string path = (folder.path() / "chain.samples").string();
    const auto lengths = writeStream(path, graphs, compression, 64);
    // The gzip bytes contain zeros, so the length 12 is given explicitly; without it the string
    // would end at the first zero.
    const std::string tail =
        compression == AppendFile::Compression::Gzip
            ? std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x04\x03\x33\x30", 12)
            : std::string("300\t0-");
    // The temporary stream closes at the end of this statement, so the tail is in the file before
    // it is read.
    std::ofstream(path, std::ios::binary | std::ios::app) << tail;
    std::optional<Problem> error;
    readAll(path, 9, error);
    EXPECT_TRUE(error) << "the bytes after the last flush are read without a limit";
    for (std::size_t k = 0; k < lengths.size(); ++k) {
      error.reset();
      const auto back = readAll(path, 9, error, lengths[k]);
      EXPECT_FALSE(error) << describe(*error);
      // The last length covers fewer than a full group: with 300 graphs and k = 4, 64 * 5 = 320 is
      // capped at 300.
      const std::size_t expected = std::min<std::size_t>(64 * (k + 1), graphs.size());
      // Stops the test on a wrong size, since std::equal below takes its length from `back` and
      // could run past the end of `graphs`.
      ASSERT_EQ(back.size(), expected);
      EXPECT_TRUE(std::equal(back.begin(), back.end(), graphs.begin()));
    }
    error.reset();
    // Three bytes short drops the line end and the two characters before it in a plain stream. In
    // a gzip stream it falls inside the member's eight-byte trailer, so the member must count as
    // cut short although its compressed data is complete.
    readAll(path, 9, error, lengths[0] - 3);
    ASSERT_TRUE(error);
    EXPECT_NE(error->what.find(compression == AppendFile::Compression::Gzip
                                   ? "the gzip data is damaged (unexpected end of file)"
                                   : "expected a line end at the end of the file"),
              std::string::npos)
        << error->what;
  }
}

TEST(SampleStream, RefusesBadLinesNamingFileLineAndWhatWasExpected) {
  const std::string header = "#mvrcg-samples 1 n_vars=4 chain=3\n";
  const struct {
    const char* label;
    std::string text;
    std::size_t line;
    // Searched for as a part of the message, so a case may give only its beginning.
    const char* expected;
  } cases[] = {
      {"empty file", "", 1, "expected the header"},
      {"other node count", "#mvrcg-samples 1 n_vars=5 chain=3\n", 1, "expected the header"},
      {"other chain", "#mvrcg-samples 1 n_vars=4 chain=2\n", 1, "expected the header"},
      {"index out of turn", header + "1\t(no edges)\n", 2, "expected sample index 0 and a tab"},
      {"no tab", header + "0 (no edges)\n", 2, "expected sample index 0 and a tab"},
      {"leading zero", header + "00\t(no edges)\n", 2, "expected sample index 0"},
      {"node too large", header + "0\t0->4\n", 2, "expected a pair a < b of nodes below 4"},
      {"pair backwards", header + "0\t2->1\n", 2, "expected a pair a < b"},
      {"pairs out of order", header + "0\t1-2, 0-3\n", 2, "expected the pairs in ascending order"},
      {"pair twice", header + "0\t1-2, 1<->2\n", 2, "expected the pairs in ascending order"},
      {"unknown mark", header + "0\t1=2\n", 2, "expected \"->\", \"<-\", \"-\" or \"<->\""},
      {"bad separator", header + "0\t1-2,2-3\n", 2, "expected \", \" or the line end"},
      {"empty edge list", header + "0\t\n", 2, "expected a node number"},
      {"cut line", header + "0\t1-2", 2, "expected a line end at the end of the file"},
      {"damaged gzip", std::string("\x1f\x8b\x08\x00garbage", 11), 1, "the gzip data is damaged"},
  };
  ScratchFolder folder("sample-stream-bad");
  for (const Reading reading : {Reading::Graphs, Reading::Counts})
    for (const auto& c : cases) {
      const std::string path = (folder.path() / "bad.samples").string();
      // Opening without append empties the file, so each case replaces the one before. Binary mode
      // keeps line ends and gzip bytes as they are.
      std::ofstream(path, std::ios::binary) << c.text;
      const std::optional<Problem> error = firstError(path, 4, reading);
      ASSERT_TRUE(error) << c.label;
      EXPECT_EQ(error->where, path) << c.label;
      EXPECT_EQ(error->line, c.line) << c.label;
      EXPECT_NE(error->what.find(c.expected), std::string::npos) << c.label << ": " << error->what;
    }
}

// Node numbers and marks at their edges: the same message whichever way the stream is read.
TEST(SampleStream, NodeNumbersAndMarksAreReadStrictly) {
  // Columns in the messages count from 1 at the start of the edge list, not of the line: in "0-03"
  // the second number starts at column 3. Where something is missing at the line end, the column
  // is one past the last character, so "0<-" gives 4.
  const std::string header = "#mvrcg-samples 1 n_vars=4 chain=3\n";
  const struct {
    const char* label;
    std::string edges;
    // The two long numbers sit on either side of the signed 64-bit limit, 9223372036854775807.
    // 1234567890123456789 fits and is refused as a node out of range, with its value in the
    // message; 12345678901234567890 does not fit and is refused as not being a node number.
    const char* expected;  // nullptr: read without an error
  } cases[] = {
      {"every mark", "0->1, 0<-2, 0-3, 1<->2", nullptr},
      {"leading zero node", "01-2", "expected a node number at column 1"},
      {"leading zero second node", "0-03", "expected a node number at column 3"},
      {"a lone '<'", "0<2", "expected \"->\", \"<-\", \"-\" or \"<->\" at column 2"},
      {"a mark at the line end", "0<-", "expected a node number at column 4"},
      {"a bidirected mark at the line end", "0<->", "expected a node number at column 5"},
      {"'>' alone", "0>1", "expected \"->\", \"<-\", \"-\" or \"<->\" at column 2"},
      {"nineteen digits", "0-1234567890123456789",
       "expected a pair a < b of nodes below 4, got 0 and 1234567890123456789"},
      {"too many digits for a number", "0-12345678901234567890",
       "expected a node number at column 3"},
      {"a separator at the line end", "0-1, ", "expected a node number at column 6"},
  };
  ScratchFolder folder("sample-stream-nodes");
  for (const Reading reading : {Reading::Graphs, Reading::Counts})
    for (const auto& c : cases) {
      const std::string path = (folder.path() / "nodes.samples").string();
      // The line twice: a repeat must be refused as the first one is.
      std::ofstream(path, std::ios::binary)
          << header << "0\t" << c.edges << "\n1\t" << c.edges << "\n";
      const std::optional<Problem> error = firstError(path, 4, reading);
      // Without an expected message, both sample lines must be read through to the end of the
      // stream.
      if (!c.expected) {
        EXPECT_FALSE(error) << c.label << ": " << describe(*error);
        continue;
      }
      ASSERT_TRUE(error) << c.label;
      EXPECT_EQ(error->line, 2u) << c.label;
      EXPECT_NE(error->what.find(c.expected), std::string::npos) << c.label << ": " << error->what;
    }
}

// Read for the counts only, a stream gives every graph's counts, repeated graphs included, and
// the last graph read; the empty graph before the first.
TEST(SampleStream, ReadsTheCountsOfEveryGraphAndTheLastGraph) {
  std::vector<GraphMatrix> graphs = testing::chainStates(9, 23, 200, 3);
  // Runs of repeats, as a chain that rejects its proposals writes them.
  for (std::size_t k = 10; k < graphs.size(); k += 7) graphs[k] = graphs[k - 1];
  // An empty graph in mid-stream must bring all counts back to zero and clear the last graph.
  // Index 5 is neither overwritten nor copied by the loop above, which writes 10, 17, 24 and so on
  // from the graph just before.
  graphs[5] = GraphMatrix(9);
  ScratchFolder folder("sample-stream-counts");
  for (const auto compression : {AppendFile::Compression::None, AppendFile::Compression::Gzip}) {
    const std::string path = (folder.path() / "chain.samples").string();
    writeStream(path, graphs, compression, 50);
    SampleStreamReader reader(path, 9, 3);
    EXPECT_EQ(reader.lastGraph(), GraphMatrix(9));
    for (std::size_t k = 0; k < graphs.size(); ++k) {
      SampleCountsRead sample = reader.nextCounts();
      ASSERT_TRUE(std::holds_alternative<NumberedCounts>(sample)) << k;
      const NumberedCounts& read = std::get<NumberedCounts>(sample);
      EXPECT_EQ(read.index, static_cast<std::int64_t>(k));
      const EdgeCounts expected = edgeCounts(graphs[k]);
      EXPECT_EQ(read.counts.undirected, expected.undirected) << k;
      EXPECT_EQ(read.counts.directed, expected.directed) << k;
      EXPECT_EQ(read.counts.bidirected, expected.bidirected) << k;
      EXPECT_EQ(read.counts.adjacencies, expected.adjacencies) << k;
      // Checked after every line, because nextCounts returns only counts while lastGraph must
      // still follow each graph, also through repeats.
      EXPECT_EQ(reader.lastGraph(), graphs[k]) << k;
    }
    EXPECT_TRUE(std::holds_alternative<EndOfSamples>(reader.nextCounts()));
    // Reaching the end must not reset the last graph.
    EXPECT_EQ(reader.lastGraph(), graphs.back());
  }
}

// Constructing the reader on a missing path does not fail by itself; the error comes from the
// first call of next. Its description names the path and the system's reason, without a line
// number.
TEST(SampleStream, AMissingFileIsAnErrorAtLineZero) {
  SampleStreamReader reader("no/such/stream.samples.txt", 3, 0);
  const SampleRead read = reader.next();
  ASSERT_TRUE(std::holds_alternative<Problem>(read));
  EXPECT_EQ(describe(std::get<Problem>(read)),
            "cannot read no/such/stream.samples.txt: No such file or directory");
}

}  // namespace
}  // namespace mvrcg
