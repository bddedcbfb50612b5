#include "run/sample_layout.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "graph/sample_file.hpp"
#include "run/append_file.hpp"
#include "run/run_files.hpp"

namespace mvrcg {

namespace {

// One matrix file per sample, each written whole under its final name; a sync flushes the file
// system that holds them, which covers every file written before it in one call.
class FileSampleWriter final : public SampleWriter {
 public:
  FileSampleWriter(SamplePathPattern paths, int folder) : paths_(std::move(paths)), folder_(folder) {}
  ~FileSampleWriter() override { ::close(folder_); }
  FileSampleWriter(const FileSampleWriter&) = delete;
  FileSampleWriter& operator=(const FileSampleWriter&) = delete;

  std::optional<FileError> append(std::int64_t index, const GraphView& graph) override {
    return saveGraph(graph, paths_.path(static_cast<std::int32_t>(index)));
  }
  std::optional<FileError> flush() override { return std::nullopt; }
  std::int64_t flushedBytes() const override { return 0; }
  std::optional<FileError> syncFlushed() override {
    if (::syncfs(folder_) != 0) return writeErrorFromErrno(paths_.prefix + "*" + paths_.suffix);
    return std::nullopt;
  }

 private:
  SamplePathPattern paths_;
  int folder_;
};

class StreamSampleWriter final : public SampleWriter {
 public:
  explicit StreamSampleWriter(AppendFile file) : file_(std::move(file)) {}

  std::optional<FileError> append(std::int64_t index, const GraphView& graph) override {
    appendStreamLine(file_.text(), index, graph);
    return file_.appended();
  }
  std::optional<FileError> flush() override { return file_.flush(); }
  std::int64_t flushedBytes() const override { return file_.flushedLength(); }
  std::optional<FileError> syncFlushed() override { return file_.syncFlushed(); }

 private:
  AppendFile file_;
};

}  // namespace

std::variant<std::unique_ptr<SampleWriter>, FileError> openSampleWriter(const RunSettings& settings,
                                                                        const ChainRecord& chain) {
  if (settings.layout == SampleLayout::Files) {
    SamplePathPattern paths = samplePathPattern(settings, chain.id);
    const int folder = ::open(folderOf(paths.prefix).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return writeErrorFromErrno(paths.prefix);
    return std::make_unique<FileSampleWriter>(std::move(paths), folder);
  }
  const auto compression = settings.layout == SampleLayout::StreamGzip ? AppendFile::Compression::Gzip
                                                                      : AppendFile::Compression::None;
  auto file = AppendFile::open(sampleStreamPath(settings, chain.id), chain.progress.streamBytes,
                               compression, streamHeader(settings.nVars, chain.id));
  if (auto* error = std::get_if<FileError>(&file)) return std::move(*error);
  return std::make_unique<StreamSampleWriter>(std::move(std::get<AppendFile>(file)));
}

ChainSampleReader::ChainSampleReader(const RunSettings& settings, std::uint32_t chainId,
                                     std::int64_t count)
    : settings_(settings), chainId_(chainId), count_(count) {
  if (settings.layout != SampleLayout::Files)
    stream_.emplace(sampleStreamPath(settings, chainId), settings.nVars, chainId);
}

ChainSampleReader::ChainSampleReader(ChainSampleReader&&) noexcept = default;
ChainSampleReader::~ChainSampleReader() = default;

SampleRead ChainSampleReader::next() {
  if (read_ >= count_) return EndOfSamples{};
  const std::int64_t index = read_++;
  if (!stream_) {
    ReadResult graph =
        readSampleFile(samplePathPattern(settings_, chainId_).path(static_cast<std::int32_t>(index)),
                       settings_.nVars);
    if (auto* error = std::get_if<FileError>(&graph)) return std::move(*error);
    return NumberedGraph{index, std::move(std::get<GraphMatrix>(graph))};
  }
  SampleRead sample = stream_->next();
  if (std::holds_alternative<EndOfSamples>(sample)) {
    read_ = count_;
    return FileError{FileAccess::Read, sampleStreamPath(settings_, chainId_), 0,
                     "it ends after " + std::to_string(index) + " samples, expected " +
                         std::to_string(count_)};
  }
  return sample;
}

std::variant<GraphMatrix, FileError> lastCountedSample(const RunSettings& settings,
                                                       const ChainRecord& chain) {
  const std::int64_t count = chain.progress.samplesCompleted;
  if (count == 0) return GraphMatrix(settings.nVars);
  if (settings.layout == SampleLayout::Files) {
    ReadResult graph = readSampleFile(
        samplePathPattern(settings, chain.id).path(static_cast<std::int32_t>(count - 1)),
        settings.nVars);
    if (auto* error = std::get_if<FileError>(&graph)) return std::move(*error);
    return std::move(std::get<GraphMatrix>(graph));
  }
  ChainSampleReader reader(settings, chain.id, count);
  GraphMatrix last(settings.nVars);
  for (;;) {
    SampleRead sample = reader.next();
    if (auto* error = std::get_if<FileError>(&sample)) return std::move(*error);
    if (std::holds_alternative<EndOfSamples>(sample)) return last;
    last = std::move(std::get<NumberedGraph>(sample).graph);
  }
}

}  // namespace mvrcg
