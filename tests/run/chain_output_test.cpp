#include "run/chain_output.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "chain/random_source.hpp"
#include "graph/mask_graph.hpp"
#include "graph/sample_file.hpp"
#include "run/layouts/sample_stream.hpp"
#include "run/run_files.hpp"
#include "run/statistics_columns.hpp"
#include "support/graph_enumeration.hpp"
#include "support/random_graphs.hpp"
#include "support/scratch_folder.hpp"

namespace mvrcg {
namespace {

using testing::ScratchFolder;

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text of a gzip file (a series of members), as every gzip reader gives it.
std::string unzippedText(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  std::string text;
  char chunk[1 << 16];
  for (int got; (got = gzread(file, chunk, sizeof chunk)) > 0;)
    text.append(chunk, static_cast<std::size_t>(got));
  gzclose(file);
  return text;
}

// A chain's samples with their writer told, for each one that repeats the sample before, that
// it does (given an empty graph then, which it must not read): every layout writes what it
// writes of each graph in full, the stream's lines, the files' matrices, the table's rows and
// layout none's last sample alike, also with flushes (and gzip members) between them. The
// chains move a few pairs from sample to sample (repeats, rows kept, rows changed), on a few
// nodes and on more than the widest row of the mask form.
TEST(ChainOutput, SamplesThatRepeatTheLastAreWrittenInFull) {
  struct Case {
    SampleLayout layout;
    std::int32_t nodes;
  };
  for (const Case& c : {Case{SampleLayout::Stream, 9}, Case{SampleLayout::StreamGzip, 9},
                        Case{SampleLayout::StreamGzip, 70}, Case{SampleLayout::Files, 9},
                        Case{SampleLayout::None, 70}}) {
    SCOPED_TRACE(std::string(layoutName(c.layout)) + " n=" + std::to_string(c.nodes));
    const std::vector<GraphMatrix> graphs = testing::chainStates(c.nodes, 5, 400, 2);
    ScratchFolder folder("chain-output");
    RunSettings settings;
    settings.nVars = c.nodes;
    settings.layout = c.layout;
    settings.statistics = true;
    settings.savePath = folder.path().string() + "/";
    ChainRecord chain;
    auto opened = ChainOutput::open(settings, chain);
    ASSERT_TRUE(std::holds_alternative<ChainOutput>(opened));
    ChainOutput& output = std::get<ChainOutput>(opened);
    std::string lines = streamHeader(c.nodes, 0);
    std::string rows = statisticsHeader();
    std::size_t repeats = 0;
    const GraphMatrix empty(c.nodes);
    for (std::size_t k = 0; k < graphs.size(); ++k) {
      const auto index = static_cast<std::int64_t>(k);
      const bool sameAsLast = k > 0 && graphs[k] == graphs[k - 1];
      repeats += sameAsLast ? 1 : 0;
      ASSERT_FALSE(output.append(index, 3 * index, sameAsLast ? empty : graphs[k], sameAsLast));
      appendStreamLine(lines, index, graphs[k]);
      appendStatisticsRow(rows, 0, index, 3 * index, graphs[k]);
      if (k % 50 == 49) {
        ASSERT_FALSE(output.flush(chain.progress));
      }
    }
    ASSERT_FALSE(output.flush(chain.progress));
    ASSERT_FALSE(output.syncFlushed());
    // Both kinds of sample, many times.
    EXPECT_GT(repeats, 20u);
    EXPECT_GT(graphs.size() - repeats, 20u);
    EXPECT_EQ(fileText(statisticsTablePath(settings, 0)), rows);
    switch (c.layout) {
      case SampleLayout::Stream:
        EXPECT_EQ(fileText(sampleStreamPath(settings, 0)), lines);
        break;
      case SampleLayout::StreamGzip:
        EXPECT_EQ(unzippedText(sampleStreamPath(settings, 0)), lines);
        break;
      case SampleLayout::Files:
        for (std::size_t k = 0; k < graphs.size(); ++k)
          EXPECT_EQ(fileText(samplePathPattern(settings, 0).path(static_cast<std::int32_t>(k))),
                    matrixText(graphs[k]));
        break;
      case SampleLayout::None:
        EXPECT_EQ(*chain.progress.lastSample.text(), matrixText(graphs.back()));
        break;
    }
  }
}

// A stream written from a chain's mask form, as the sampler hands its samples over: dense rows
// of which a few change from sample to sample (or none), on one word of nodes, a full word and
// two, in lines that fill many hand-overs, with flushes at odd places between them. The text
// (decompressed) is the lines of the graphs.
TEST(ChainOutput, AStreamOfMaskFormsIsTheLinesOfItsGraphs) {
  for (const SampleLayout layout : {SampleLayout::Stream, SampleLayout::StreamGzip}) {
    for (const std::int32_t n : {9, 64, 70}) {
      SCOPED_TRACE(std::string(layoutName(layout)) + " n=" + std::to_string(n));
      withMaskWidth(n, [&]<std::size_t W>() {
        CRandSource random(static_cast<std::uint32_t>(n) + 3);
        GraphMatrix graph = testing::randomGraph(n, 0.5, testing::EDGE_CODES, random);
        ScratchFolder folder("mask-stream");
        RunSettings settings;
        settings.nVars = n;
        settings.layout = layout;
        settings.savePath = folder.path().string() + "/";
        ChainRecord chain;
        auto opened = ChainOutput::open(settings, chain);
        ASSERT_TRUE(std::holds_alternative<ChainOutput>(opened));
        ChainOutput& output = std::get<ChainOutput>(opened);
        std::string lines = streamHeader(n, 0);
        const std::int64_t samples = n < 64 ? 8000 : 300;
        for (std::int64_t index = 0; index < samples; ++index) {
          const std::int32_t changes = random.below(4);
          for (std::int32_t k = 0; k < changes; ++k) {
            const std::int32_t a = random.below(n);
            std::int32_t b = random.below(n);
            while (b == a) b = random.below(n);
            setEdge(graph, a, b, testing::ALL_CODES[static_cast<std::size_t>(random.below(5))]);
          }
          const MaskGraph<W> masks = maskGraphOf<W>(graph);
          ASSERT_FALSE(output.append(index, index, GraphView(masks), false));
          appendStreamLine(lines, index, graph);
          if (index % 97 == 41) {
            ASSERT_FALSE(output.flush(chain.progress));
          }
        }
        ASSERT_FALSE(output.flush(chain.progress));
        ASSERT_GT(lines.size(), std::size_t{1} << 19);
        const std::string path = sampleStreamPath(settings, 0);
        EXPECT_EQ(layout == SampleLayout::Stream ? fileText(path) : unzippedText(path), lines);
      });
    }
  }
}

}  // namespace
}  // namespace mvrcg
