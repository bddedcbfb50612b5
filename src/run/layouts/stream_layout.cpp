#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "graph/edge_list.hpp"
#include "run/append_file.hpp"
#include "run/layouts/layout_type.hpp"
#include "run/layouts/sample_stream.hpp"
#include "run/run_files.hpp"

namespace mvrcg {

namespace {

// A stream's lines. A transition changes the pairs at a few nodes only, so the edge list is
// made of the rows' pieces (row a: its pairs a-b, b > a), and a row whose neighbours are those
// of the last line keeps its piece instead of being formatted again. The file hears which
// bytes repeat the last line's (kept pieces, a line repeated whole), which a gzip stream then
// refers to instead of compressing them again.
class StreamSampleWriter final : public SampleWriter {
 public:
  explicit StreamSampleWriter(AppendFile file) : file_(std::move(file)) {}

  std::optional<Problem> append(std::int64_t index, const GraphView& graph) override {
    const std::int32_t n = graph.nodes();
    rows_.resize(static_cast<std::size_t>(n));
    // Room for any row: a node has fewer than n neighbours.
    read_.resize(static_cast<std::size_t>(n));
    // Rows are told kept by their packed cells where the form packs them (and they are few
    // enough to pack whole), else by their neighbours; a row is read whole only when it
    // changed.
    packed_.resize(std::min(packedRowsRoom(n), PACKED_ROOM));
    const std::int32_t stride = graph.packedRows(packed_.data(), packed_.size());
    const bool known = stride >= 0 && stride == lastStride_;
    lastEdges_.clear();
    kept_.clear();
    for (std::int32_t a = 0; a < n; ++a) {
      RowPiece& row = rows_[static_cast<std::size_t>(a)];
      std::int32_t read = -1;
      const auto readRow = [&] { read = graph.neighbours(a, a + 1, read_.data(), n); };
      bool kept = true;
      if (known) {
        // A few words: compared in a loop, not by a call of memcmp.
        const std::uint64_t* now = packed_.data() + static_cast<std::size_t>(a) * stride;
        const std::uint64_t* was = lastPacked_.data() + static_cast<std::size_t>(a) * stride;
        for (std::int32_t w = 0; kept && w < stride; ++w) kept = now[w] == was[w];
      } else {
        readRow();
        const auto same = [](const Neighbour& x, const Neighbour& y) {
          return x.node == y.node && x.code == y.code;
        };
        kept = std::equal(read_.begin(), read_.begin() + read, row.neighbours.begin(),
                          row.neighbours.end(), same);
      }
      if (!kept) {
        if (read < 0) readRow();
        row.neighbours.assign(read_.begin(), read_.begin() + read);
        was_.swap(row.text);
        row.text.clear();
        appendRowEdges(row.text, a, row.neighbours.data(), row.neighbours.size());
      }
      if (row.text.empty()) continue;
      const bool separated = !lastEdges_.empty();
      if (separated) lastEdges_ += ", ";
      // What the row's piece shares with its piece in the last line: all of it when kept, else
      // the edges before and after the changed ones.
      const std::string_view was = kept ? std::string_view(row.text) : std::string_view(was_);
      if (!was.empty() && file_.hearsRepeats()) {
        const std::string_view now = row.text;
        std::size_t front = now.size();
        std::size_t back = 0;
        if (!kept) {
          const std::size_t shortest = std::min(was.size(), now.size());
          front = static_cast<std::size_t>(
              std::mismatch(was.begin(), was.begin() + static_cast<std::ptrdiff_t>(shortest),
                            now.begin())
                  .first -
              was.begin());
          while (back < shortest - front &&
                 was[was.size() - 1 - back] == now[now.size() - 1 - back])
            ++back;
        }
        // With the ", " before it where the last line had one there too.
        const std::size_t before = separated && row.separated ? 2 : 0;
        const std::size_t at = lastEdges_.size();
        if (front + before > 0) keep(at - before, front + before, row.at - before);
        if (back > 0) keep(at + now.size() - back, back, row.at + was.size() - back);
      }
      row.at = lastEdges_.size();
      row.separated = separated;
      lastEdges_ += row.text;
    }
    if (lastEdges_.empty()) lastEdges_ = NO_EDGES;
    packed_.swap(lastPacked_);
    lastStride_ = stride;
    return putLine(index, false);
  }
  std::optional<Problem> appendSameAsLast(std::int64_t index) override {
    return putLine(index, true);
  }
  std::optional<Problem> flush() override { return file_.flush(); }
  std::int64_t flushedBytes() const override { return file_.flushedLength(); }
  std::optional<Problem> syncFlushed() override { return file_.syncFlushed(); }

 private:
  struct RowPiece {
    std::vector<Neighbour> neighbours;  // b > a
    std::string text;
    std::size_t at = 0;      // where the text stands in the last line's edge list
    bool separated = false;  // after a ", " there
  };
  // Bytes at `at` of the edge list that the last line's edge list holds at `from`.
  struct Kept {
    std::size_t at;
    std::size_t length;
    std::size_t from;
  };

  // The most words of packed rows compared (512 KiB), beyond which rows are compared by their
  // neighbours.
  static constexpr std::size_t PACKED_ROOM = std::size_t{1} << 16;

  // Pieces kept one after another in both lines are one repeat.
  void keep(std::size_t at, std::size_t length, std::size_t from) {
    if (!kept_.empty() && kept_.back().at + kept_.back().length == at &&
        kept_.back().at - kept_.back().from == at - from) {
      kept_.back().length += length;
      return;
    }
    kept_.push_back({at, length, from});
  }
  // The line of sample `index` with lastEdges_, telling the file what repeats the last line: the
  // leading digits of its index, and the kept pieces or (`whole`) the tab, the edge list and the
  // line end.
  std::optional<Problem> putLine(std::int64_t index, bool whole) {
    const std::int64_t lineAt = file_.textLength();
    appendStreamLine(file_.text(), index, lastEdges_);
    const std::int64_t edgesAt =
        file_.textLength() - static_cast<std::int64_t>(lastEdges_.size()) - 1;
    if (lastEdgesAt_ >= 0 && file_.hearsRepeats()) {
      char digits[24];
      char lastDigits[24];
      char* const end = std::to_chars(digits, digits + sizeof digits, index).ptr;
      char* const lastEnd =
          std::to_chars(lastDigits, lastDigits + sizeof lastDigits, lastIndex_).ptr;
      if (end - digits == lastEnd - lastDigits) {
        const auto shared =
            static_cast<std::size_t>(std::mismatch(digits, end, lastDigits).first - digits);
        file_.repeats(lineAt, shared, lastLineAt_);
      }
      if (whole) {
        file_.repeats(edgesAt - 1, lastEdges_.size() + 2, lastEdgesAt_ - 1);
      } else {
        for (const Kept& piece : kept_)
          file_.repeats(edgesAt + static_cast<std::int64_t>(piece.at), piece.length,
                        lastEdgesAt_ + static_cast<std::int64_t>(piece.from));
      }
    }
    lastLineAt_ = lineAt;
    lastEdgesAt_ = edgesAt;
    lastIndex_ = index;
    return file_.appended();
  }

  AppendFile file_;
  std::vector<RowPiece> rows_;             // of the last line appended from a graph
  std::vector<Neighbour> read_;            // a row as read
  std::vector<std::uint64_t> packed_;      // the rows as packed
  std::vector<std::uint64_t> lastPacked_;  // those of the last line appended from a graph
  std::int32_t lastStride_ = -1;           // their words per row, -1 for none
  std::string lastEdges_;                  // the edge list of the last line
  std::vector<Kept> kept_;                 // of the line under way
  std::string was_;                        // a changed row's piece in the last line
  std::int64_t lastEdgesAt_ = -1;          // where the last line's edge list starts in the text
  std::int64_t lastLineAt_ = 0;            // and the line
  std::int64_t lastIndex_ = 0;
};

template <AppendFile::Compression compression>
SampleWriterOpened openStreamWriter(const RunSettings& settings, const ChainRecord& chain) {
  auto file = AppendFile::open(sampleStreamPath(settings, chain.id), chain.progress.streamBytes,
                               compression, streamHeader(settings.nVars, chain.id));
  if (auto* error = std::get_if<Problem>(&file)) return std::move(*error);
  return std::make_unique<StreamSampleWriter>(std::move(std::get<AppendFile>(file)));
}

Result<GraphMatrix> lastStreamSample(const RunSettings& settings, const ChainRecord& chain) {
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
    if (auto* error = std::get_if<Problem>(&sample)) return std::move(*error);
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
