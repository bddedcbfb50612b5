/*
 * Turns the layout named in the settings into code that stores a chain's samples and code that
 * reads them back. openSampleWriter picks one of three writers: a file per sample, one growing
 * stream (plain or gzip), or none, where the last graph is held in memory until its text goes to
 * the record. On the way back, ChainSampleReader hands out samples in order, while
 * lastCountedSample and countedRowsProblem hold the files against the counts in the chain's
 * progress. Those counts, not the lengths found on disk, decide what belongs to the run.
 */
#include "run/sample_layout.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "graph/edge_counts.hpp"
#include "graph/sample_file.hpp"
#include "run/append_file.hpp"
#include "run/run_files.hpp"

namespace mvrcg {

namespace {

// One matrix file per sample, each written whole under its final name; a sync flushes the file
// system that holds them, which covers every file written before it in one call.
class FileSampleWriter final : public SampleWriter {
 public:
  // Takes over the open descriptor `folder`, which the destructor closes; copying is deleted so
  // that it cannot be closed twice.
  FileSampleWriter(SamplePathPattern paths, int folder)
      : paths_(std::move(paths)), folder_(folder) {}
  ~FileSampleWriter() override { ::close(folder_); }
  FileSampleWriter(const FileSampleWriter&) = delete;
  FileSampleWriter& operator=(const FileSampleWriter&) = delete;

  std::optional<Problem> append(std::int64_t index, const GraphView& graph) override {
    // The narrowing loses nothing for indexes below settings.nSamples, itself a 32-bit number.
    return saveGraph(graph, paths_.path(static_cast<std::int32_t>(index)));
  }
  // Nothing is held back between appends, so there is nothing to hand over here and no length for
  // the record to keep.
  std::optional<Problem> flush() override { return std::nullopt; }
  std::int64_t flushedBytes() const override { return 0; }
  std::optional<Problem> syncFlushed() override {
    // syncfs takes any descriptor on the file system, so the folder's will do. The call touches no
    // member that append() changes, so it can run beside it in another thread. One call covers
    // many files, so a failure is told with the name pattern rather than a single path.
    if (::syncfs(folder_) != 0) return writeProblemFromErrno(paths_.prefix + "*" + paths_.suffix);
    return std::nullopt;
  }

 private:
  SamplePathPattern paths_;
  int folder_;
};

// Gathers samples as text lines in an AppendFile, which does the buffering, flushing and syncing.
// Of the writers here it is the one whose flushedBytes() is a real length, the one a resume later
// cuts the stream back to.
class StreamSampleWriter final : public SampleWriter {
 public:
  explicit StreamSampleWriter(AppendFile file) : file_(std::move(file)) {}

  std::optional<Problem> append(std::int64_t index, const GraphView& graph) override {
    // The line is formatted straight into the file's own text, without a string in between.
    appendStreamLine(file_.text(), index, graph);
    return file_.appended();
  }
  std::optional<Problem> flush() override { return file_.flush(); }
  std::int64_t flushedBytes() const override { return file_.flushedLength(); }
  std::optional<Problem> syncFlushed() override { return file_.syncFlushed(); }

 private:
  AppendFile file_;
};

// A graph's cells that hold an edge, row by row (each edge in both its rows), in room that grows
// with the edges, not with the n² cells of a matrix; a view reads it as it reads any form.
struct NeighbourRows {
  // rowStart has one entry more than there are rows, so that the last row has an end too: 5 nodes
  // make 6 entries.
  std::int32_t nodes() const { return static_cast<std::int32_t>(rowStart.size()) - 1; }

  std::vector<std::size_t> rowStart;  // row a is cells[rowStart[a]] up to cells[rowStart[a + 1]]
  std::vector<Neighbour> cells;       // ascending in each row
};

// Row a's neighbours b >= from.
std::pair<const Neighbour*, const Neighbour*> rowFrom(const NeighbourRows& rows, std::int32_t a,
                                                      std::int32_t from) {
  // The binary search below relies on the cells ascending by node within the row. With no
  // neighbour at or after `from`, both pointers are the row's end, an empty range.
  const Neighbour* begin = rows.cells.data() + rows.rowStart[static_cast<std::size_t>(a)];
  const Neighbour* end = rows.cells.data() + rows.rowStart[static_cast<std::size_t>(a) + 1];
  return {std::lower_bound(begin, end, from,
                           [](const Neighbour& cell, std::int32_t b) { return cell.node < b; }),
          end};
}

std::int32_t edgeCode(const NeighbourRows& rows, std::int32_t a, std::int32_t b) {
  const auto [at, end] = rowFrom(rows, a, b);
  // Pairs without an edge have no cell, so a search that ends on another node, or at the row's
  // end, means EDGE_NONE.
  return at != end && at->node == b ? at->code : EDGE_NONE;
}

// Copies at most `room` neighbours and returns how many. A count below `room` tells the caller
// that the row is exhausted; a full one means asking again from the node after the last.
std::int32_t neighboursOf(const NeighbourRows& rows, std::int32_t a, std::int32_t from,
                          Neighbour* out, std::int32_t room) {
  const auto [at, end] = rowFrom(rows, a, from);
  const auto count = static_cast<std::int32_t>(std::min<std::ptrdiff_t>(end - at, room));
  std::copy(at, at + count, out);
  return count;
}

CodeCounts codeCountsOf(const NeighbourRows& rows, std::int32_t a, std::int32_t from) {
  CodeCounts counts{};
  // Codes are shifted up by one, so code -1 would be counted at index 0 and code 0 at index 1.
  // Pairs without an edge have no cell and are not counted.
  for (auto [at, end] = rowFrom(rows, a, from); at != end; ++at) ++counts[at->code + 1];
  return counts;
}

// Layout none: no graph is written; the last one is copied (its edges only, row by row) and
// its text made at a flush only, for the record.
class NoSampleWriter final : public SampleWriter {
 public:
  // Starts from the text that the record already holds, so that a resumed chain that flushes
  // before its next sample gives that text back, not an empty one.
  NoSampleWriter(std::int32_t nodes, SharedText lastSample) : flushed_(std::move(lastSample)) {
    last_.rowStart.assign(static_cast<std::size_t>(nodes) + 1, 0);
  }

  std::optional<Problem> append(std::int64_t, const GraphView& graph) override {
    const std::int32_t n = graph.nodes();
    // clear() keeps the allocated room, so later samples of similar size are copied without new
    // allocations.
    last_.cells.clear();
    Neighbour found[64];
    for (std::int32_t a = 0; a < n; ++a) {
      last_.rowStart[static_cast<std::size_t>(a)] = last_.cells.size();
      for (std::int32_t from = 0;;) {
        const std::int32_t count = graph.neighbours(a, from, found, 64);
        last_.cells.insert(last_.cells.end(), found, found + count);
        // A short page ends the row. A row of 100 neighbours comes as 64 and then 36; one of
        // exactly 64 needs a second call, which finds none.
        if (count < 64) break;
        from = found[count - 1].node + 1;
      }
    }
    // Closes the last row; without it that row would end where the sample before had ended.
    last_.rowStart[static_cast<std::size_t>(n)] = last_.cells.size();
    unflushed_ = true;
    return std::nullopt;
  }
  std::optional<Problem> flush() override {
    // Formatting costs far more than the copy in append(), so samples overwritten between two
    // flushes are never turned into text.
    if (unflushed_) flushed_ = matrixText(GraphView(last_));
    unflushed_ = false;
    return std::nullopt;
  }
  std::int64_t flushedBytes() const override { return 0; }
  std::optional<Problem> syncFlushed() override { return std::nullopt; }
  SharedText flushedLastSample() const override { return flushed_; }

 private:
  NeighbourRows last_;
  bool unflushed_ = false;
  SharedText flushed_;
};

}  // namespace

// Result holds either the writer or the Problem, so the branches below return whichever they have.
Result<std::unique_ptr<SampleWriter>> openSampleWriter(const RunSettings& settings,
                                                       const ChainRecord& chain) {
  if (settings.layout == SampleLayout::None)
    return std::make_unique<NoSampleWriter>(settings.nVars, chain.progress.lastSample);
  if (settings.layout == SampleLayout::Files) {
    SamplePathPattern paths = samplePathPattern(settings, chain.id);
    // O_DIRECTORY makes a plain file of that name fail here, before any sample is taken. Read
    // access is enough, as the descriptor serves syncfs alone.
    const int folder = ::open(folderOf(paths.prefix).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return writeProblemFromErrno(paths.prefix);
    return std::make_unique<FileSampleWriter>(std::move(paths), folder);
  }
  const auto compression = settings.layout == SampleLayout::StreamGzip
                               ? AppendFile::Compression::Gzip
                               : AppendFile::Compression::None;
  // The header carries the node count and chain id, the same two values that the readers below
  // pass to SampleStreamReader.
  auto file = AppendFile::open(sampleStreamPath(settings, chain.id), chain.progress.streamBytes,
                               compression, streamHeader(settings.nVars, chain.id));
  if (auto* error = std::get_if<Problem>(&file)) return std::move(*error);
  return std::make_unique<StreamSampleWriter>(std::move(std::get<AppendFile>(file)));
}

ChainSampleReader::ChainSampleReader(const RunSettings& settings, std::uint32_t chainId,
                                     std::int64_t count)
    : settings_(settings), chainId_(chainId), count_(count) {
  // Whether stream_ is set is what next() goes by to choose between the stream and the per-sample
  // files.
  if (isStream(settings.layout))
    stream_.emplace(sampleStreamPath(settings, chainId), settings.nVars, chainId);
}

ChainSampleReader::ChainSampleReader(ChainSampleReader&&) noexcept = default;
ChainSampleReader::~ChainSampleReader() = default;

SampleRead ChainSampleReader::next() {
  if (read_ >= count_) return EndOfSamples{};
  // The index moves on before the read, so a call after a failed one goes to the following sample
  // and does not try the same one again.
  const std::int64_t index = read_++;
  if (!stream_) {
    ReadResult graph = readSampleFile(
        samplePathPattern(settings_, chainId_).path(static_cast<std::int32_t>(index)),
        settings_.nVars);
    if (auto* error = std::get_if<Problem>(&graph)) return std::move(*error);
    GraphMatrix& read = std::get<GraphMatrix>(graph);
    // The counts must be taken before the next line moves the matrix away.
    const EdgeCounts counts = edgeCounts(read);
    return NumberedGraph{index, std::move(read), counts};
  }
  SampleRead sample = stream_->next();
  if (std::holds_alternative<EndOfSamples>(sample)) {
    // Marks the reader as done, so that the shortfall is reported once and further calls give
    // EndOfSamples.
    read_ = count_;
    return Problem{
        ProblemKind::Read, sampleStreamPath(settings_, chainId_), 0,
        "it ends after " + std::to_string(index) + " samples, expected " + std::to_string(count_)};
  }
  return sample;
}

namespace {

// The length of the file at `path`, or why it is shorter than `counted` bytes, the length the
// run record counts of it.
std::optional<Problem> shorterThanCounted(const std::string& path, std::int64_t counted) {
  // `struct` is needed because stat is also the name of the function called below.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return readProblemFromErrno(path);
  // A longer file is fine: a run that was killed may have written past its last recorded sync.
  if (status.st_size >= counted) return std::nullopt;
  return Problem{ProblemKind::Read, path, 0,
                 "it holds " + std::to_string(status.st_size) + " bytes, fewer than the " +
                     std::to_string(counted) + " that the run record counts"};
}

// Words a mismatch between a file and the record. With 4096 bytes, held "9", 10 counted and
// "samples" it reads: its first 4096 bytes, the length that the run record counts, hold 9 samples,
// not the 10 it counts.
Problem notTheCounted(const std::string& path, std::int64_t bytes, const std::string& held,
                      std::int64_t counted, const char* what) {
  return Problem{ProblemKind::Read, path, 0,
                 "its first " + std::to_string(bytes) + " bytes, the length that the run record " +
                     "counts, hold " + held + " " + what + ", not the " + std::to_string(counted) +
                     " it counts"};
}

}  // namespace

Result<GraphMatrix> lastCountedSample(const RunSettings& settings, const ChainRecord& chain) {
  const std::int64_t count = chain.progress.samplesCompleted;
  if (settings.layout == SampleLayout::None) {
    if (count == 0) return GraphMatrix(settings.nVars);
    // The text comes from the record, so a parse error names the record's path.
    return parseMatrixText(chain.progress.lastSample.text(), runRecordPath(settings),
                           settings.nVars);
  }
  if (settings.layout == SampleLayout::Files) {
    if (count == 0) return GraphMatrix(settings.nVars);
    // Samples are numbered from 0, so with 10 counted the last is number 9. The files before it
    // are not opened.
    ReadResult graph = readSampleFile(
        samplePathPattern(settings, chain.id).path(static_cast<std::int32_t>(count - 1)),
        settings.nVars);
    if (auto* error = std::get_if<Problem>(&graph)) return std::move(*error);
    return std::move(std::get<GraphMatrix>(graph));
  }
  // Whatever lies after the counted length (lines, or part of a gzip member, written after the
  // last sync) is not read: resume cuts it off.
  const std::string path = sampleStreamPath(settings, chain.id);
  const std::int64_t bytes = chain.progress.streamBytes;
  // Even the header has a length, so 0 bytes means that nothing of the stream was ever counted,
  // and then no sample may be either.
  if (bytes == 0) {
    if (count == 0) return GraphMatrix(settings.nVars);
    return notTheCounted(path, 0, "no", count, "samples");
  }
  if (auto error = shorterThanCounted(path, bytes)) return std::move(*error);
  SampleStreamReader reader(path, settings.nVars, chain.id, bytes);
  // Stays empty when the counted bytes hold just the header, which is the right graph for a count
  // of 0.
  GraphMatrix last(settings.nVars);
  // Reads the counted part from its beginning, since the number of samples in it must be checked
  // as well as the last one fetched. One graph is kept at a time.
  for (std::int64_t read = 0;; ++read) {
    SampleRead sample = reader.next();
    if (auto* error = std::get_if<Problem>(&sample)) return std::move(*error);
    if (std::holds_alternative<EndOfSamples>(sample)) {
      if (read != count) return notTheCounted(path, bytes, std::to_string(read), count, "samples");
      return last;
    }
    // With 10 counted, an eleventh sample arrives while `read` is 10 and ends the loop at once,
    // without reading the rest.
    if (read == count) return notTheCounted(path, bytes, "more", count, "samples");
    last = std::move(std::get<NumberedGraph>(sample).graph);
  }
}

// Reads the table in pieces of 64 KiB and keeps just the leading bytes, a count of line ends and
// the last byte, so memory stays small however long the table is. `header` must include its line
// end, as the row count below relies on it.
std::optional<Problem> countedRowsProblem(const RunSettings& settings, const ChainRecord& chain,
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
  if (descriptor < 0) return readProblemFromErrno(path);
  std::string start;
  std::int64_t lines = 0;
  char last = '\n';
  std::string chunk(1 << 16, '\0');
  for (std::int64_t left = bytes; left > 0;) {
    // Asks for no more than is left of the counted bytes, so rows written after them play no part.
    const ssize_t got =
        ::read(descriptor, chunk.data(),
               static_cast<std::size_t>(std::min<std::int64_t>(left, chunk.size())));
    // A signal that interrupts the read before any byte arrives is no failure; the same read is
    // made again.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    const std::string_view piece(chunk.data(), static_cast<std::size_t>(got));
    // read() may return fewer bytes than asked, so the header can come in parts: of a 30-byte
    // header, a first piece of 20 bytes leaves 10 to take from the second.
    if (start.size() < header.size()) start.append(piece.substr(0, header.size() - start.size()));
    lines += std::count(piece.begin(), piece.end(), '\n');
    last = piece.back();
    left -= got;
  }
  ::close(descriptor);
  if (start != header)
    return Problem{ProblemKind::Read, path, 1, "expected the header of a statistics table"};
  if (last != '\n')
    return Problem{ProblemKind::Read, path, static_cast<std::size_t>(lines + 1),
                   "expected a line end at the length that the run record counts"};
  // One line end belongs to the header: 10 counted samples need 11.
  if (lines - 1 != count)
    return notTheCounted(path, bytes, std::to_string(lines - 1), count, "rows");
  return std::nullopt;
}

}  // namespace mvrcg
