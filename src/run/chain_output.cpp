#include "run/chain_output.hpp"

#include <iterator>

#include "graph/decimal_text.hpp"
#include "graph/edge_counts.hpp"
#include "run/run_files.hpp"

namespace mvrcg {

void appendStatisticsRow(std::string& text, std::uint32_t chainId, std::int64_t index,
                         std::int64_t transitions, const GraphView& graph) {
  const EdgeCounts counts = edgeCounts(graph);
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

ChainOutput::ChainOutput(std::uint32_t id, std::unique_ptr<SampleWriter> samples,
                         std::optional<AppendFile> statistics)
    : id_(id), samples_(std::move(samples)), statistics_(std::move(statistics)) {}

std::variant<ChainOutput, FileError> ChainOutput::open(const RunSettings& settings,
                                                       const ChainRecord& chain) {
  auto samples = openSampleWriter(settings, chain);
  if (auto* error = std::get_if<FileError>(&samples)) return std::move(*error);
  std::optional<AppendFile> statistics;
  if (settings.statistics) {
    auto table = AppendFile::open(statisticsTablePath(settings, chain.id),
                                  chain.progress.statisticsBytes, AppendFile::Compression::None,
                                  STATISTICS_HEADER);
    if (auto* error = std::get_if<FileError>(&table)) return std::move(*error);
    statistics.emplace(std::move(std::get<AppendFile>(table)));
  }
  return ChainOutput(chain.id, std::move(std::get<std::unique_ptr<SampleWriter>>(samples)),
                     std::move(statistics));
}

std::optional<FileError> ChainOutput::append(std::int64_t index, std::int64_t transitions,
                                             const GraphView& graph) {
  if (auto error = samples_->append(index, graph)) return error;
  if (!statistics_) return std::nullopt;
  appendStatisticsRow(statistics_->text(), id_, index, transitions, graph);
  return statistics_->appended();
}

std::optional<FileError> ChainOutput::flush(ChainProgress& progress) {
  if (auto error = samples_->flush()) return error;
  if (statistics_)
    if (auto error = statistics_->flush()) return error;
  progress.streamBytes = samples_->flushedBytes();
  progress.statisticsBytes = statistics_ ? statistics_->flushedLength() : 0;
  progress.lastSample = samples_->flushedLastSample();
  return std::nullopt;
}

std::optional<FileError> ChainOutput::syncFlushed() {
  if (auto error = samples_->syncFlushed()) return error;
  return statistics_ ? statistics_->syncFlushed() : std::nullopt;
}

}  // namespace mvrcg
