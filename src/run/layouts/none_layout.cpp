#include <algorithm>
#include <utility>
#include <vector>

#include "graph/neighbour_rows.hpp"
#include "graph/sample_file.hpp"
#include "graph/sample_reader.hpp"
#include "run/layouts/layout_type.hpp"
#include "run/run_files.hpp"

namespace mvrcg {

namespace {

// Layout none: no graph is written; the last one is copied (each edge once, in the row of its
// lesser node), and at a flush only put in both rows of its edges for the record, which makes
// the text from them as it writes itself.
class NoSampleWriter final : public SampleWriter {
 public:
  NoSampleWriter(std::int32_t nodes, LastSample lastSample) : flushed_(std::move(lastSample)) {
    upper_.rowStart.assign(static_cast<std::size_t>(nodes) + 1, 0);
  }

  std::optional<Problem> append(std::int64_t, const GraphView& graph) override {
    const std::int32_t n = graph.nodes();
    std::size_t used = 0;
    for (std::int32_t a = 0; a < n; ++a) {
      upper_.rowStart[static_cast<std::size_t>(a)] = used;
      // Room for the row's fewer than n neighbours, grown by doubling.
      if (upper_.cells.size() < used + static_cast<std::size_t>(n))
        upper_.cells.resize(std::max(2 * upper_.cells.size(), used + static_cast<std::size_t>(n)));
      used += static_cast<std::size_t>(graph.neighbours(a, a + 1, upper_.cells.data() + used, n));
    }
    upper_.rowStart[static_cast<std::size_t>(n)] = used;
    unflushed_ = true;
    return std::nullopt;
  }
  // The last sample kept stays what it is.
  std::optional<Problem> appendSameAsLast(std::int64_t) override { return std::nullopt; }
  std::optional<Problem> flush() override {
    if (unflushed_) flushed_ = LastSample(bothRows());
    unflushed_ = false;
    return std::nullopt;
  }
  std::int64_t flushedBytes() const override { return 0; }
  std::optional<Problem> syncFlushed() override { return std::nullopt; }
  LastSample flushedLastSample() const override { return flushed_; }

 private:
  // The last sample with each edge in both its rows, as a view reads it: row a holds first the
  // nodes c < a whose rows name a (taken in ascending c), then its own.
  NeighbourRows bothRows() const {
    const std::size_t n = upper_.rowStart.size() - 1;
    const std::size_t edges = upper_.rowStart[n];
    std::vector<std::size_t> fill(n + 1, 0);
    for (std::size_t a = 0; a < n; ++a) {
      fill[a + 1] += upper_.rowStart[a + 1] - upper_.rowStart[a];
      for (std::size_t k = upper_.rowStart[a]; k < upper_.rowStart[a + 1]; ++k)
        ++fill[static_cast<std::size_t>(upper_.cells[k].node) + 1];
    }
    for (std::size_t a = 0; a < n; ++a) fill[a + 1] += fill[a];
    NeighbourRows both{fill, std::vector<Neighbour>(2 * edges)};
    for (std::size_t a = 0; a < n; ++a) {
      const auto node = static_cast<std::int32_t>(a);
      for (std::size_t k = upper_.rowStart[a]; k < upper_.rowStart[a + 1]; ++k) {
        const Neighbour cell = upper_.cells[k];
        both.cells[fill[a]++] = cell;
        both.cells[fill[static_cast<std::size_t>(cell.node)]++] = {node, partnerCode(cell.code)};
      }
    }
    return both;
  }

  NeighbourRows upper_;  // each row's nodes b > a, in cells[rowStart[a]] up to rowStart[a + 1]
  bool unflushed_ = false;
  LastSample flushed_;
};

SampleWriterOpened openNoWriter(const RunSettings& settings, const ChainRecord& chain) {
  return std::make_unique<NoSampleWriter>(settings.nVars, chain.progress.lastSample);
}

Result<GraphMatrix> lastSampleOfRecord(const RunSettings& settings, const ChainRecord& chain) {
  if (chain.progress.samplesCompleted == 0) return GraphMatrix(settings.nVars);
  return parseMatrixText(*chain.progress.lastSample.text(), runRecordPath(settings),
                         settings.nVars);
}

// Its only file is the statistics table.
std::string firstTableFile(const RunSettings& settings, std::uint32_t chainId) {
  return statisticsTablePath(settings, chainId);
}

// The record keeps the last sample's matrix text, from which a resumed chain goes on, written a
// line at a time.
void writeLastSample(JsonWriter& json, const RunSettings&, const ChainRecord& chain) {
  if (chain.progress.samplesCompleted > 0)
    json.key("lastSample").stringInPieces([&](const auto& take) {
      chain.progress.lastSample.forEachLine(take);
    });
}

void readLastSample(const RecordField& chain, ChainProgress& progress) {
  requirePresentExactly(chain, "streamBytes", false);
  if (progress.samplesCompleted > 0) progress.lastSample = chain["lastSample"].text();
}

}  // namespace

// No graphs at all: only the statistics table, and the last sample in the record.
extern const LayoutType NONE_LAYOUT = {
    .keepsGraphs = false,
    .streamSuffix = nullptr,
    .recordKeeps = ", which keeps each chain's last sample,",
    .writerBytes = noWriterBytes,
    // "-1," a cell, the row ends escaped
    .recordBytes =
        [](std::int32_t nodes) {
          const auto n = static_cast<std::size_t>(std::max(nodes, 0));
          return 3 * n * n + 2 * n;
        },
    .openWriter = openNoWriter,
    .lastCounted = lastSampleOfRecord,
    .firstFile = firstTableFile,
    .writeRecordMembers = writeLastSample,
    .readRecordMembers = readLastSample,
};

}  // namespace mvrcg
