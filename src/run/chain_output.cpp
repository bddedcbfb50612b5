/*
 * Writes each sample of a chain and, when asked for, a row of edge counts for it, and reads such
 * statistics back in sample order. A sample passes through append() to the layout's writer and
 * then to the table's buffer; flush() copies the flushed lengths into the chain's progress, and
 * syncFlushed() makes those bytes durable, so the calls belong in that order. The reader takes its
 * statistics from the stored graphs or from the table, whose rows it parses by the field order
 * that appendStatisticsRow() writes.
 */
#include "run/chain_output.hpp"

#include <charconv>
#include <iterator>

#include "graph/decimal_text.hpp"
#include "graph/edge_counts.hpp"
#include "run/layouts/layout_type.hpp"
#include "run/run_files.hpp"

namespace mvrcg {

void appendStatisticsRow(std::string& text, std::uint32_t chainId, std::int64_t index,
                         std::int64_t transitions, const EdgeCounts& counts) {
  // ChainStatisticsReader depends on this order: fields 0 and 1 identify the row, and those from 3
  // on become the statistics.
  const std::int64_t fields[] = {chainId,
                                 index,
                                 transitions,
                                 counts.undirected,
                                 counts.directed,
                                 counts.bidirected,
                                 counts.adjacencies,
                                 counts.noBidirected() ? 1 : 0,
                                 counts.undirectedOnly() ? 1 : 0};
  for (std::size_t k = 0; k < std::size(fields); ++k) {
    if (k > 0) text += ',';
    appendDecimal(text, fields[k]);
  }
  text += '\n';
}

void appendStatisticsRow(std::string& text, std::uint32_t chainId, std::int64_t index,
                         std::int64_t transitions, const GraphView& graph) {
  appendStatisticsRow(text, chainId, index, transitions, edgeCounts(graph));
}

ChainOutput::ChainOutput(std::uint32_t id, std::unique_ptr<SampleWriter> samples,
                         std::optional<AppendFile> statistics)
    : id_(id), samples_(std::move(samples)), statistics_(std::move(statistics)) {}

Result<ChainOutput> ChainOutput::open(const RunSettings& settings, const ChainRecord& chain) {
  auto samples = openSampleWriter(settings, chain);
  if (auto* error = std::get_if<Problem>(&samples)) return std::move(*error);
  std::optional<AppendFile> statistics;
  if (settings.statistics) {
    // A recorded length of 0 creates the table with its header; any other cuts off the rows
    // written after the record was made, so a resumed chain does not repeat them.
    auto table =
        AppendFile::open(statisticsTablePath(settings, chain.id), chain.progress.statisticsBytes,
                         AppendFile::Compression::None, statisticsHeader());
    if (auto* error = std::get_if<Problem>(&table)) return std::move(*error);
    statistics.emplace(std::move(std::get<AppendFile>(table)));
  }
  return ChainOutput(chain.id, std::move(std::get<std::unique_ptr<SampleWriter>>(samples)),
                     std::move(statistics));
}

std::optional<Problem> ChainOutput::append(std::int64_t index, std::int64_t transitions,
                                           const GraphView& graph, bool sameAsLast) {
  // Only a graph appended before can be repeated.
  sameAsLast = sameAsLast && appendedAny_;
  appendedAny_ = true;
  // The sample goes first: if it fails, no row is added for it.
  if (auto error = sameAsLast ? samples_->appendSameAsLast(index) : samples_->append(index, graph))
    return error;
  if (!statistics_) return std::nullopt;
  // A repeated graph has the counts already kept, so they are not taken again. The first append
  // counts its graph, since sameAsLast was cleared above.
  if (!sameAsLast) lastCounts_ = edgeCounts(graph);
  appendStatisticsRow(statistics_->text(), id_, index, transitions, lastCounts_);
  return statistics_->appended();
}

std::optional<Problem> ChainOutput::flush(ChainProgress& progress) {
  // Both files are flushed before any length is set, so a failure leaves the progress at its
  // earlier values instead of mixing lengths of different samples.
  if (auto error = samples_->flush()) return error;
  if (statistics_)
    if (auto error = statistics_->flush()) return error;
  progress.streamBytes = samples_->flushedBytes();
  progress.statisticsBytes = statistics_ ? statistics_->flushedLength() : 0;
  progress.lastSample = samples_->flushedLastSample();
  return std::nullopt;
}

std::optional<Problem> ChainOutput::syncFlushed() {
  if (auto error = samples_->syncFlushed()) return error;
  return statistics_ ? statistics_->syncFlushed() : std::nullopt;
}

ChainStatisticsReader::ChainStatisticsReader(const RunSettings& settings, std::uint32_t chainId,
                                             std::int64_t count)
    : chainId_(chainId), count_(count) {
  if (!layoutType(settings.layout).keepsGraphs) {
    tablePath_ = statisticsTablePath(settings, chainId);
    // A failed open is not reported here but by the first next().
    table_.open(tablePath_);
  } else {
    graphs_.emplace(settings, chainId, count);
  }
}

std::optional<GraphMatrix> ChainStatisticsReader::lastGraph() const {
  if (!graphs_) return std::nullopt;
  return graphs_->lastGraph();
}

Result<SampleStatistics> ChainStatisticsReader::next() {
  if (graphs_) {
    SampleCountsRead sample = graphs_->nextCounts();
    if (const auto* error = std::get_if<Problem>(&sample)) return *error;
    return SampleStatistics{edgeStatistics(std::get<NumberedCounts>(sample).counts)};
  }
  const auto problem = [&](const std::string& what) {
    return problemOf(ProblemKind::Read,
                     tablePath_ + ": line " + std::to_string(line_) + ": " + what);
  };
  if (!table_) return problemOf(ProblemKind::Read, "cannot read " + tablePath_);
  std::string text;
  if (line_ == 0) {
    ++line_;
    // getline() drops the line end, which is put back to compare with the header as it was
    // written.
    if (!std::getline(table_, text) || text + "\n" != statisticsHeader())
      return problem("not the header of a statistics table");
  }
  ++line_;
  if (read_ >= count_ || !std::getline(table_, text))
    return problemOf(ProblemKind::Read, tablePath_ + ": it ends after " + std::to_string(read_) +
                                            " samples, expected " + std::to_string(count_));
  std::int64_t fields[9];
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (std::size_t k = 0; k < std::size(fields); ++k) {
    const auto [ptr, ec] = std::from_chars(at, end, fields[k]);
    // Each of the first eight numbers must be followed by a comma and the ninth by the end of the
    // line, so a missing or tenth field, a space or a number too large for 64 bits is refused.
    if (ec != std::errc() || (k + 1 < std::size(fields) ? ptr == end || *ptr != ',' : ptr != end))
      return problem("expected 9 whole numbers separated by commas");
    at = ptr + 1;
  }
  // Sample indices count from 0 without gaps, so read_ is also the index that the next row must
  // carry; a skipped or doubled row ends the reading here.
  if (fields[0] != chainId_ || fields[1] != read_)
    return problem("expected the row of chain " + std::to_string(chainId_) + ", sample " +
                   std::to_string(read_));
  ++read_;
  SampleStatistics sample{};
  for (std::size_t s = 0; s < EDGE_STATISTIC_COUNT; ++s)
    sample.values[s] = static_cast<double>(fields[3 + s]);
  return sample;
}

}  // namespace mvrcg
