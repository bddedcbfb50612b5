#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "graph/sample_file.hpp"
#include "graph/sample_reader.hpp"
#include "run/layouts/layout_type.hpp"
#include "run/run_files.hpp"

namespace mvrcg {

namespace {

// One matrix file per sample, each written whole under its final name; a sync flushes the file
// system that holds them, which covers every file written before it in one call.
class FileSampleWriter final : public SampleWriter {
 public:
  FileSampleWriter(SamplePathPattern paths, int folder)
      : paths_(std::move(paths)), folder_(folder) {}
  ~FileSampleWriter() override { ::close(folder_); }
  FileSampleWriter(const FileSampleWriter&) = delete;
  FileSampleWriter& operator=(const FileSampleWriter&) = delete;

  std::optional<Problem> append(std::int64_t index, const GraphView& graph) override {
    last_ = matrixText(graph);
    return appendSameAsLast(index);
  }
  std::optional<Problem> appendSameAsLast(std::int64_t index) override {
    return writeTextFile(paths_.path(static_cast<std::int32_t>(index)), last_);
  }
  std::optional<Problem> flush() override { return std::nullopt; }
  std::int64_t flushedBytes() const override { return 0; }
  std::optional<Problem> syncFlushed() override {
    if (::syncfs(folder_) != 0) return writeProblemFromErrno(paths_.prefix + "*" + paths_.suffix);
    return std::nullopt;
  }

 private:
  SamplePathPattern paths_;
  int folder_;
  std::string last_;  // the text of the last sample's file
};

SampleWriterOpened openFileWriter(const RunSettings& settings, const ChainRecord& chain) {
  SamplePathPattern paths = samplePathPattern(settings, chain.id);
  const int folder = ::open(folderOf(paths.prefix).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return writeProblemFromErrno(paths.prefix);
  return std::make_unique<FileSampleWriter>(std::move(paths), folder);
}

Result<GraphMatrix> lastSampleFile(const RunSettings& settings, const ChainRecord& chain) {
  const std::int64_t count = chain.progress.samplesCompleted;
  if (count == 0) return GraphMatrix(settings.nVars);
  ReadResult graph = readSampleFile(
      samplePathPattern(settings, chain.id).path(static_cast<std::int32_t>(count - 1)),
      settings.nVars);
  if (auto* error = std::get_if<Problem>(&graph)) return std::move(*error);
  return std::move(std::get<GraphMatrix>(graph));
}

std::string firstSampleFile(const RunSettings& settings, std::uint32_t chainId) {
  return samplePathPattern(settings, chainId).path(0);
}

// The record names the files by their pattern, which every chain has; nothing else.
void writeNoMembers(JsonWriter&, const RunSettings&, const ChainRecord&) {}

void readNoMembers(const RecordField& chain, ChainProgress&) {
  requirePresentExactly(chain, "streamBytes", false);
  requirePresentExactly(chain, "lastSample", false);
}

}  // namespace

// A sample's matrix text is made whole before its file is written.
extern const LayoutType FILES_LAYOUT = {
    .keepsGraphs = true,
    .streamSuffix = nullptr,
    .recordKeeps = "",
    .writerBytes = matrixTextBytes,
    .recordBytes = noRecordBytes,
    .openWriter = openFileWriter,
    .lastCounted = lastSampleFile,
    .firstFile = firstSampleFile,
    .writeRecordMembers = writeNoMembers,
    .readRecordMembers = readNoMembers,
};

}  // namespace mvrcg
