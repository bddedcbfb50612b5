#include <limits>
#include <utility>

#include "run/append_file.hpp"
#include "run/layouts/layout_type.hpp"
#include "run/layouts/sample_stream.hpp"
#include "run/run_files.hpp"

namespace mvrcg {

namespace {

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

template <AppendFile::Compression compression>
SampleWriterOpened openStreamWriter(const RunSettings& settings, const ChainRecord& chain) {
  auto file = AppendFile::open(sampleStreamPath(settings, chain.id), chain.progress.streamBytes,
                               compression, streamHeader(settings.nVars, chain.id));
  if (auto* error = std::get_if<FileError>(&file)) return std::move(*error);
  return std::make_unique<StreamSampleWriter>(std::move(std::get<AppendFile>(file)));
}

std::variant<GraphMatrix, FileError> lastStreamSample(const RunSettings& settings,
                                                      const ChainRecord& chain) {
  const std::int64_t count = chain.progress.samplesCompleted;
  // Whatever lies after the counted length (lines, or part of a gzip member, written after the
  // last sync) is not read: resume cuts it off.
  const std::string path = sampleStreamPath(settings, chain.id);
  const std::int64_t bytes = chain.progress.streamBytes;
  if (bytes == 0) {
    if (count == 0) return GraphMatrix(settings.nVars);
    return notTheCounted(path, 0, "no", count, "samples");
  }
  if (auto error = shorterThanCounted(path, bytes)) return std::move(*error);
  SampleStreamReader reader(path, settings.nVars, chain.id, bytes);
  GraphMatrix last(settings.nVars);
  for (std::int64_t read = 0;; ++read) {
    SampleRead sample = reader.next();
    if (auto* error = std::get_if<FileError>(&sample)) return std::move(*error);
    if (std::holds_alternative<EndOfSamples>(sample)) {
      if (read != count) return notTheCounted(path, bytes, std::to_string(read), count, "samples");
      return last;
    }
    if (read == count) return notTheCounted(path, bytes, "more", count, "samples");
    last = std::move(std::get<NumberedGraph>(sample).graph);
  }
}

// The record keeps the stream's name and the length that holds the counted samples.
void writeStreamMembers(JsonWriter& json, const RunSettings& settings, const ChainRecord& chain) {
  json.key("streamPath").string(sampleStreamPath(settings, chain.id));
  json.key("streamBytes").number(chain.progress.streamBytes);
}

void readStreamMembers(const RecordField& chain, ChainProgress& progress) {
  requirePresentExactly(chain, "streamBytes", true);
  requirePresentExactly(chain, "lastSample", false);
  progress.streamBytes = chain["streamBytes"].integer(0, std::numeric_limits<std::int64_t>::max());
}

}  // namespace

// One stream of one line per sample and chain.
extern const LayoutType STREAM_LAYOUT = {
    .keepsGraphs = true,
    .streamSuffix = ".samples.txt",
    .recordKeeps = "",
    .writerBytes = noWriterBytes,
    .recordBytes = noRecordBytes,
    .openWriter = openStreamWriter<AppendFile::Compression::None>,
    .lastCounted = lastStreamSample,
    .firstFile = sampleStreamPath,
    .writeRecordMembers = writeStreamMembers,
    .readRecordMembers = readStreamMembers,
};

// The same stream, compressed in gzip members.
extern const LayoutType STREAM_GZIP_LAYOUT = {
    .keepsGraphs = true,
    .streamSuffix = ".samples.txt.gz",
    .recordKeeps = "",
    .writerBytes = noWriterBytes,
    .recordBytes = noRecordBytes,
    .openWriter = openStreamWriter<AppendFile::Compression::Gzip>,
    .lastCounted = lastStreamSample,
    .firstFile = sampleStreamPath,
    .writeRecordMembers = writeStreamMembers,
    .readRecordMembers = readStreamMembers,
};

}  // namespace mvrcg
