/*
 * Routes requests about a run's samples to the type of its layout, reads a chain's samples back in
 * order, and checks files against the lengths and counts in the run record. The reader takes
 * samples either from one open stream or from numbered files, and gives the same results for both.
 * It stops at the count it was made with, and keeps the last graph read so that it can be asked
 * for afterwards.
 */
#include "run/layouts/sample_layout.hpp"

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

// By SampleLayout.
constexpr const LayoutType* LAYOUT_TYPES[] = {&FILES_LAYOUT, &STREAM_LAYOUT, &STREAM_GZIP_LAYOUT,
                                              &NONE_LAYOUT};

}  // namespace

// The enum's value is the index, so LAYOUT_TYPES must follow the order of SampleLayout: StreamGzip
// is 2 and finds STREAM_GZIP_LAYOUT.
const LayoutType& layoutType(SampleLayout layout) {
  return *LAYOUT_TYPES[static_cast<int>(layout)];
}

SampleWriterOpened openSampleWriter(const RunSettings& settings, const ChainRecord& chain) {
  return layoutType(settings.layout).openWriter(settings, chain);
}

ChainSampleReader::ChainSampleReader(const RunSettings& settings, std::uint32_t chainId,
                                     std::int64_t count)
    : settings_(settings), chainId_(chainId), count_(count) {
  // Whether stream_ is set decides in every later call between the stream and the per-sample
  // files.
  if (layoutType(settings.layout).streamSuffix != nullptr)
    stream_.emplace(sampleStreamPath(settings, chainId), settings.nVars, chainId);
}

ChainSampleReader::ChainSampleReader(ChainSampleReader&&) noexcept = default;
ChainSampleReader::~ChainSampleReader() = default;

// Shared by next() and nextCounts(), which pass the stream's member function to call, so that both
// count samples and report an early end alike.
template <typename Read>
Read ChainSampleReader::readFromStream(Read (SampleStreamReader::*nextOf)()) {
  if (read_ >= count_) return EndOfSamples{};
  const std::int64_t index = read_++;
  Read sample = (*stream_.*nextOf)();
  if (std::holds_alternative<EndOfSamples>(sample)) {
    // Later calls then give EndOfSamples instead of repeating the problem. With count_ 10 and a
    // stream of 7 samples, the eighth call has index 7 and reports 7 of 10.
    read_ = count_;
    return Problem{
        ProblemKind::Read, sampleStreamPath(settings_, chainId_), 0,
        "it ends after " + std::to_string(index) + " samples, expected " + std::to_string(count_)};
  }
  return sample;
}

SampleRead ChainSampleReader::next() {
  if (!stream_) {
    SampleCountsRead read = nextCounts();
    // Copied rather than moved, since lastGraph() still needs lastFile_.
    if (auto* sample = std::get_if<NumberedCounts>(&read))
      return NumberedGraph{sample->index, copyGraph(lastFile_), sample->counts};
    if (auto* end = std::get_if<EndOfSamples>(&read)) return *end;
    return std::move(std::get<Problem>(read));
  }
  return readFromStream(&SampleStreamReader::next);
}

SampleCountsRead ChainSampleReader::nextCounts() {
  if (stream_) return readFromStream(&SampleStreamReader::nextCounts);
  if (read_ >= count_) return EndOfSamples{};
  const std::int64_t index = read_++;
  ReadResult graph =
      readSampleFile(samplePathPattern(settings_, chainId_).path(static_cast<std::int32_t>(index)),
                     settings_.nVars);
  if (auto* error = std::get_if<Problem>(&graph)) return std::move(*error);
  // Replaced only once the file has been read, so a failed read leaves the graph before it in
  // place.
  lastFile_ = std::move(std::get<GraphMatrix>(graph));
  return NumberedCounts{index, edgeCounts(lastFile_)};
}

GraphMatrix ChainSampleReader::lastGraph() const {
  if (stream_) return stream_->lastGraph();
  return read_ == 0 ? GraphMatrix(settings_.nVars) : copyGraph(lastFile_);
}

Result<GraphMatrix> lastCountedSample(const RunSettings& settings, const ChainRecord& chain) {
  return layoutType(settings.layout).lastCounted(settings, chain);
}

std::optional<Problem> shorterThanCounted(const std::string& path, std::int64_t counted) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return readProblemFromErrno(path);
  // A longer file passes: only the bytes that the record counts matter here.
  if (status.st_size >= counted) return std::nullopt;
  return Problem{ProblemKind::Read, path, 0,
                 "it holds " + std::to_string(status.st_size) + " bytes, fewer than the " +
                     std::to_string(counted) + " that the run record counts"};
}

Problem notTheCounted(const std::string& path, std::int64_t bytes, const std::string& held,
                      std::int64_t counted, const char* what) {
  return Problem{ProblemKind::Read, path, 0,
                 "its first " + std::to_string(bytes) + " bytes, the length that the run record " +
                     "counts, hold " + held + " " + what + ", not the " + std::to_string(counted) +
                     " it counts"};
}

// Reads just the counted bytes of the table, in chunks, and checks that they start with `header`,
// end at a line end and hold one row per completed sample. Nothing is checked for a run without
// statistics.
std::optional<Problem> countedRowsProblem(const RunSettings& settings, const ChainRecord& chain,
                                          std::string_view header) {
  if (!settings.statistics) return std::nullopt;
  const std::string path = statisticsTablePath(settings, chain.id);
  const std::int64_t count = chain.progress.samplesCompleted;
  const std::int64_t bytes = chain.progress.statisticsBytes;
  // Without even a header counted, the record agrees only with a chain that has no samples; the
  // file is not looked at.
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
    // Asking for at most `left` bytes keeps rows beyond the counted length out of the line count.
    const ssize_t got =
        ::read(descriptor, chunk.data(),
               static_cast<std::size_t>(std::min<std::int64_t>(left, chunk.size())));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    const std::string_view piece(chunk.data(), static_cast<std::size_t>(got));
    // A read may return fewer bytes than the header has, so its start is gathered across reads.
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
  // The header takes one of the lines, so 101 line ends are 100 rows.
  if (lines - 1 != count)
    return notTheCounted(path, bytes, std::to_string(lines - 1), count, "rows");
  return std::nullopt;
}

}  // namespace mvrcg
