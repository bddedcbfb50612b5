#include "run/sample_layout.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>
#include <vector>

#include "graph/edge_counts.hpp"
#include "graph/edge_list.hpp"
#include "graph/sample_file.hpp"
#include "run/append_file.hpp"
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

  std::optional<FileError> append(std::int64_t index, const GraphView& graph) override {
    last_ = matrixText(graph);
    return appendSameAsLast(index);
  }
  std::optional<FileError> appendSameAsLast(std::int64_t index) override {
    return writeTextFile(paths_.path(static_cast<std::int32_t>(index)), last_);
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
  std::string last_;  // the text of the last sample's file
};

// A stream's lines. A transition changes the pairs at a few nodes only, so the edge list is
// made of the rows' pieces (row a: its pairs a-b, b > a), and a row whose neighbours are those
// of the last line keeps its piece instead of being formatted again. The file hears which
// bytes repeat the last line's (kept pieces, a line repeated whole), which a gzip stream then
// refers to instead of compressing them again.
class StreamSampleWriter final : public SampleWriter {
 public:
  explicit StreamSampleWriter(AppendFile file) : file_(std::move(file)) {}

  std::optional<FileError> append(std::int64_t index, const GraphView& graph) override {
    const std::int32_t n = graph.nodes();
    rows_.resize(static_cast<std::size_t>(n));
    // Room for any row: a node has fewer than n neighbours.
    read_.resize(static_cast<std::size_t>(n));
    lastEdges_.clear();
    kept_.clear();
    for (std::int32_t a = 0; a < n; ++a) {
      const Neighbour* read = read_.data();
      const Neighbour* readEnd = read + graph.neighbours(a, a + 1, read_.data(), n);
      RowPiece& row = rows_[static_cast<std::size_t>(a)];
      const auto same = [](const Neighbour& x, const Neighbour& y) {
        return x.node == y.node && x.code == y.code;
      };
      const bool kept =
          std::equal(read, readEnd, row.neighbours.begin(), row.neighbours.end(), same);
      if (!kept) {
        row.neighbours.assign(read, readEnd);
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
    return putLine(index, false);
  }
  std::optional<FileError> appendSameAsLast(std::int64_t index) override {
    return putLine(index, true);
  }
  std::optional<FileError> flush() override { return file_.flush(); }
  std::int64_t flushedBytes() const override { return file_.flushedLength(); }
  std::optional<FileError> syncFlushed() override { return file_.syncFlushed(); }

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
  std::optional<FileError> putLine(std::int64_t index, bool whole) {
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
  std::vector<RowPiece> rows_;     // of the last line appended from a graph
  std::vector<Neighbour> read_;    // a row as read
  std::string lastEdges_;          // the edge list of the last line
  std::vector<Kept> kept_;         // of the line under way
  std::string was_;                // a changed row's piece in the last line
  std::int64_t lastEdgesAt_ = -1;  // where the last line's edge list starts in the text
  std::int64_t lastLineAt_ = 0;    // and the line
  std::int64_t lastIndex_ = 0;
};

// A graph's cells that hold an edge, row by row (each edge in both its rows), in room that grows
// with the edges, not with the n² cells of a matrix; a view reads it as it reads any form.
struct NeighbourRows {
  std::int32_t nodes() const { return static_cast<std::int32_t>(rowStart.size()) - 1; }

  std::vector<std::size_t> rowStart;  // row a is cells[rowStart[a]] up to cells[rowStart[a + 1]]
  std::vector<Neighbour> cells;       // ascending in each row
};

// Row a's neighbours b >= from.
std::pair<const Neighbour*, const Neighbour*> rowFrom(const NeighbourRows& rows, std::int32_t a,
                                                      std::int32_t from) {
  const Neighbour* begin = rows.cells.data() + rows.rowStart[static_cast<std::size_t>(a)];
  const Neighbour* end = rows.cells.data() + rows.rowStart[static_cast<std::size_t>(a) + 1];
  return {std::lower_bound(begin, end, from,
                           [](const Neighbour& cell, std::int32_t b) { return cell.node < b; }),
          end};
}

std::int32_t edgeCode(const NeighbourRows& rows, std::int32_t a, std::int32_t b) {
  const auto [at, end] = rowFrom(rows, a, b);
  return at != end && at->node == b ? at->code : EDGE_NONE;
}

std::int32_t neighboursOf(const NeighbourRows& rows, std::int32_t a, std::int32_t from,
                          Neighbour* out, std::int32_t room) {
  const auto [at, end] = rowFrom(rows, a, from);
  const auto count = static_cast<std::int32_t>(std::min<std::ptrdiff_t>(end - at, room));
  std::copy(at, at + count, out);
  return count;
}

CodeCounts codeCountsOf(const NeighbourRows& rows, std::int32_t a, std::int32_t from) {
  CodeCounts counts{};
  for (auto [at, end] = rowFrom(rows, a, from); at != end; ++at) ++counts[at->code + 1];
  return counts;
}

// Layout none: no graph is written; the last one is copied (each edge once, in the row of its
// lesser node) and its text made at a flush only, for the record.
class NoSampleWriter final : public SampleWriter {
 public:
  NoSampleWriter(std::int32_t nodes, SharedText lastSample) : flushed_(std::move(lastSample)) {
    upper_.rowStart.assign(static_cast<std::size_t>(nodes) + 1, 0);
  }

  std::optional<FileError> append(std::int64_t, const GraphView& graph) override {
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
  std::optional<FileError> appendSameAsLast(std::int64_t) override { return std::nullopt; }
  std::optional<FileError> flush() override {
    if (unflushed_) flushed_ = matrixText(GraphView(bothRows()));
    unflushed_ = false;
    return std::nullopt;
  }
  std::int64_t flushedBytes() const override { return 0; }
  std::optional<FileError> syncFlushed() override { return std::nullopt; }
  SharedText flushedLastSample() const override { return flushed_; }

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
  SharedText flushed_;
};

}  // namespace

std::variant<std::unique_ptr<SampleWriter>, FileError> openSampleWriter(const RunSettings& settings,
                                                                        const ChainRecord& chain) {
  if (settings.layout == SampleLayout::None)
    return std::make_unique<NoSampleWriter>(settings.nVars, chain.progress.lastSample);
  if (settings.layout == SampleLayout::Files) {
    SamplePathPattern paths = samplePathPattern(settings, chain.id);
    const int folder = ::open(folderOf(paths.prefix).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return writeErrorFromErrno(paths.prefix);
    return std::make_unique<FileSampleWriter>(std::move(paths), folder);
  }
  const auto compression = settings.layout == SampleLayout::StreamGzip
                               ? AppendFile::Compression::Gzip
                               : AppendFile::Compression::None;
  auto file = AppendFile::open(sampleStreamPath(settings, chain.id), chain.progress.streamBytes,
                               compression, streamHeader(settings.nVars, chain.id));
  if (auto* error = std::get_if<FileError>(&file)) return std::move(*error);
  return std::make_unique<StreamSampleWriter>(std::move(std::get<AppendFile>(file)));
}

ChainSampleReader::ChainSampleReader(const RunSettings& settings, std::uint32_t chainId,
                                     std::int64_t count)
    : settings_(settings), chainId_(chainId), count_(count) {
  if (isStream(settings.layout))
    stream_.emplace(sampleStreamPath(settings, chainId), settings.nVars, chainId);
}

ChainSampleReader::ChainSampleReader(ChainSampleReader&&) noexcept = default;
ChainSampleReader::~ChainSampleReader() = default;

SampleRead ChainSampleReader::next() {
  if (read_ >= count_) return EndOfSamples{};
  const std::int64_t index = read_++;
  if (!stream_) {
    ReadResult graph = readSampleFile(
        samplePathPattern(settings_, chainId_).path(static_cast<std::int32_t>(index)),
        settings_.nVars);
    if (auto* error = std::get_if<FileError>(&graph)) return std::move(*error);
    GraphMatrix& read = std::get<GraphMatrix>(graph);
    const EdgeCounts counts = edgeCounts(read);
    return NumberedGraph{index, std::move(read), counts};
  }
  SampleRead sample = stream_->next();
  if (std::holds_alternative<EndOfSamples>(sample)) {
    read_ = count_;
    return FileError{
        FileAccess::Read, sampleStreamPath(settings_, chainId_), 0,
        "it ends after " + std::to_string(index) + " samples, expected " + std::to_string(count_)};
  }
  return sample;
}

namespace {

// The length of the file at `path`, or why it is shorter than `counted` bytes, the length the
// run record counts of it.
std::optional<FileError> shorterThanCounted(const std::string& path, std::int64_t counted) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return readErrorFromErrno(path);
  if (status.st_size >= counted) return std::nullopt;
  return FileError{FileAccess::Read, path, 0,
                   "it holds " + std::to_string(status.st_size) + " bytes, fewer than the " +
                       std::to_string(counted) + " that the run record counts"};
}

FileError notTheCounted(const std::string& path, std::int64_t bytes, const std::string& held,
                        std::int64_t counted, const char* what) {
  return FileError{FileAccess::Read, path, 0,
                   "its first " + std::to_string(bytes) +
                       " bytes, the length that the run record " + "counts, hold " + held + " " +
                       what + ", not the " + std::to_string(counted) + " it counts"};
}

}  // namespace

std::variant<GraphMatrix, FileError> lastCountedSample(const RunSettings& settings,
                                                       const ChainRecord& chain) {
  const std::int64_t count = chain.progress.samplesCompleted;
  if (settings.layout == SampleLayout::None) {
    if (count == 0) return GraphMatrix(settings.nVars);
    return parseMatrixText(chain.progress.lastSample.text(), runRecordPath(settings),
                           settings.nVars);
  }
  if (settings.layout == SampleLayout::Files) {
    if (count == 0) return GraphMatrix(settings.nVars);
    ReadResult graph = readSampleFile(
        samplePathPattern(settings, chain.id).path(static_cast<std::int32_t>(count - 1)),
        settings.nVars);
    if (auto* error = std::get_if<FileError>(&graph)) return std::move(*error);
    return std::move(std::get<GraphMatrix>(graph));
  }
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

std::optional<FileError> countedRowsProblem(const RunSettings& settings, const ChainRecord& chain,
                                            std::string_view header) {
  if (!settings.statistics) return std::nullopt;
  const std::string path = statisticsTablePath(settings, chain.id);
  const std::int64_t count = chain.progress.samplesCompleted;
  const std::int64_t bytes = chain.progress.statisticsBytes;
  if (bytes == 0) {
    if (count == 0) return std::nullopt;
    return notTheCounted(path, 0, "no", count, "rows");
  }
  if (auto error = shorterThanCounted(path, bytes)) return error;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return readErrorFromErrno(path);
  std::string start;
  std::int64_t lines = 0;
  char last = '\n';
  std::string chunk(1 << 16, '\0');
  for (std::int64_t left = bytes; left > 0;) {
    const ssize_t got =
        ::read(descriptor, chunk.data(),
               static_cast<std::size_t>(std::min<std::int64_t>(left, chunk.size())));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    const std::string_view piece(chunk.data(), static_cast<std::size_t>(got));
    if (start.size() < header.size()) start.append(piece.substr(0, header.size() - start.size()));
    lines += std::count(piece.begin(), piece.end(), '\n');
    last = piece.back();
    left -= got;
  }
  ::close(descriptor);
  if (start != header)
    return FileError{FileAccess::Read, path, 1, "expected the header of a statistics table"};
  if (last != '\n')
    return FileError{FileAccess::Read, path, static_cast<std::size_t>(lines + 1),
                     "expected a line end at the length that the run record counts"};
  if (lines - 1 != count)
    return notTheCounted(path, bytes, std::to_string(lines - 1), count, "rows");
  return std::nullopt;
}

}  // namespace mvrcg
