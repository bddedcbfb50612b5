#include "run/layouts/sample_stream.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string_view>

#include "graph/decimal_text.hpp"
#include "graph/edge_list.hpp"

namespace mvrcg {

namespace {

constexpr std::size_t READ_BYTES = 1 << 16;

// The longest line a graph on `nodes` nodes can have: every pair with "<->" and two ten-digit
// nodes, after a twenty-digit index. A longer line is refused before it fills memory.
std::size_t longestLine(std::int32_t nodes) {
  const auto n = static_cast<std::uint64_t>(nodes);
  return static_cast<std::size_t>(32 + n * (n - 1) / 2 * 26 + 16);
}

// Reads a whole number without sign or leading zeros at `at`; false when there is none.
bool readNumber(std::string_view text, std::size_t& at, std::int64_t& value) {
  const char* begin = text.data() + at;
  const char* end = text.data() + text.size();
  if (begin == end || *begin < '0' || *begin > '9') return false;
  if (*begin == '0' && begin + 1 != end && begin[1] >= '0' && begin[1] <= '9') return false;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc()) return false;
  at += static_cast<std::size_t>(ptr - begin);
  return true;
}

// A node number as readNumber reads it, the common short ones without a library call.
bool readNode(std::string_view text, std::size_t& at, std::int64_t& value) {
  // Up to 18 digits no int64 overflows; longer ones are left to readNumber and its checks.
  constexpr std::size_t MOST_DIGITS_SUMMED = 18;
  std::size_t end = at;
  std::int64_t sum = 0;
  while (end < text.size() && end - at < MOST_DIGITS_SUMMED && text[end] >= '0' && text[end] <= '9')
    sum = sum * 10 + (text[end++] - '0');
  if (end == at || end - at == MOST_DIGITS_SUMMED || (text[at] == '0' && end - at > 1))
    return readNumber(text, at, value);
  value = sum;
  at = end;
  return true;
}

// The edge list of a line, its pairs counted in `counts` and, given a `graph`, set in it;
// otherwise what was expected, in a phrase.
std::optional<std::string> readEdges(std::string_view text, std::int32_t nodes, EdgeCounts& counts,
                                     GraphMatrix* graph) {
  if (text == NO_EDGES) return std::nullopt;
  std::size_t at = 0;
  std::int64_t lastA = -1;
  std::int64_t lastB = -1;
  // Counted here, where they stay in registers, and handed over at the end.
  EdgeCounts found;
  const auto where = [&](const std::string& what) {
    return "expected " + what + " at column " + std::to_string(at + 1) + " of the edge list";
  };
  // The character `k` places on, or 0 past the end.
  const auto peek = [&](std::size_t k) { return at + k < text.size() ? text[at + k] : '\0'; };
  // The code of "-", "->", "<-" and "<->" by whether the mark starts with "<-" and whether it
  // ends with '>': chosen without a branch, as the kinds of edges follow each other at random.
  static constexpr std::int32_t CODES[2][2] = {{EDGE_UNDIRECTED, EDGE_TO},
                                               {EDGE_FROM, EDGE_BIDIRECTED}};
  for (;;) {
    std::int64_t a = 0;
    std::int64_t b = 0;
    if (!readNode(text, at, a)) return where("a node number");
    const char first = peek(0);
    const bool arrowIn = (first == '<') & (peek(1) == '-');
    if (!arrowIn && first != '-') return where("\"->\", \"<-\", \"-\" or \"<->\"");
    const bool head = peek(arrowIn ? 2 : 1) == '>';
    const std::int32_t code = CODES[arrowIn][head];
    at += 1 + static_cast<std::size_t>(arrowIn) + static_cast<std::size_t>(head);
    if (!readNode(text, at, b)) return where("a node number");
    if (b >= nodes || a >= b)
      return "expected a pair a < b of nodes below " + std::to_string(nodes) + ", got " +
             std::to_string(a) + " and " + std::to_string(b);
    if (a < lastA || (a == lastA && b <= lastB))
      return "expected the pairs in ascending order, each once; " + std::to_string(a) + "," +
             std::to_string(b) + " comes after " + std::to_string(lastA) + "," +
             std::to_string(lastB);
    lastA = a, lastB = b;
    if (graph) setEdge(*graph, static_cast<std::int32_t>(a), static_cast<std::int32_t>(b), code);
    countPair(found, code);
    if (at == text.size()) {
      counts = found;
      return std::nullopt;
    }
    if (peek(0) != ',' || peek(1) != ' ') return where("\", \" or the line end");
    at += 2;
  }
}

}  // namespace

std::string streamHeader(std::int32_t nVars, std::uint32_t chainId) {
  return "#mvrcg-samples 1 n_vars=" + std::to_string(nVars) + " chain=" + std::to_string(chainId) +
         "\n";
}

void appendStreamLine(std::string& text, std::int64_t index, const GraphView& graph) {
  appendDecimal(text, index);
  text += '\t';
  appendEdges(text, graph);
  text += '\n';
}

void appendStreamLine(std::string& text, std::int64_t index, std::string_view edges) {
  appendDecimal(text, index);
  text += '\t';
  text += edges;
  text += '\n';
}

// The decompressed bytes of the first `limit` bytes of the file, in chunks: gzip (a series of
// members, as every flush ends one) when the file starts with gzip's magic bytes, else the
// bytes as they are. As gzip readers do, bytes after a member that start no other member end
// the data.
class SampleStreamReader::Source {
 public:
  // The text read but not yet taken, from `at` on: the reader's side.
  std::string chunk;
  std::size_t at = 0;

  Source(const std::string& path, std::int64_t limit)
      : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), left_(limit) {
    if (descriptor_ < 0) openError_ = errno;
  }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  ~Source() {
    if (zipping_) inflateEnd(&zip_);
    if (descriptor_ >= 0) ::close(descriptor_);
  }

  // errno of a failed open, or 0.
  int openError() const { return openError_; }

  // Up to `size` more bytes of text into `data`: how many (0 at the end), or why none.
  std::variant<std::size_t, std::string> read(char* data, std::size_t size) {
    if (!decided_) {
      if (auto error = refill()) return *error;
      decided_ = true;
      gzip_ = raw_.size() >= 2 && raw_[0] == '\x1f' && raw_[1] == '\x8b';
      if (gzip_) {
        // 16 + the window size: a gzip wrapper.
        if (inflateInit2(&zip_, 16 + MAX_WBITS) != Z_OK) throw std::bad_alloc();
        zipping_ = true;
      }
    }
    if (!gzip_) {
      if (rawAt_ == raw_.size())
        if (auto error = refill()) return *error;
      const std::size_t got = std::min(size, raw_.size() - rawAt_);
      std::memcpy(data, raw_.data() + rawAt_, got);
      rawAt_ += got;
      return got;
    }
    for (;;) {
      if (ended_) return std::size_t{0};
      if (rawAt_ == raw_.size()) {
        if (auto error = refill()) return *error;
        if (raw_.empty()) {
          if (betweenMembers_) return std::size_t{0};
          return std::string("the gzip data is damaged (unexpected end of file)");
        }
      }
      if (betweenMembers_) {
        // Anything but the start of another member ends the data.
        if (raw_[rawAt_] != '\x1f') {
          ended_ = true;
          continue;
        }
        betweenMembers_ = false;
      }
      zip_.next_in = reinterpret_cast<Bytef*>(raw_.data() + rawAt_);
      zip_.avail_in = static_cast<uInt>(raw_.size() - rawAt_);
      zip_.next_out = reinterpret_cast<Bytef*>(data);
      zip_.avail_out = static_cast<uInt>(size);
      const int code = inflate(&zip_, Z_NO_FLUSH);
      rawAt_ = raw_.size() - zip_.avail_in;
      const std::size_t got = size - zip_.avail_out;
      if (code == Z_STREAM_END) {
        inflateReset(&zip_);
        betweenMembers_ = true;
      } else if (code != Z_OK && code != Z_BUF_ERROR) {
        return std::string("the gzip data is damaged (") +
               (zip_.msg != nullptr ? zip_.msg : "zlib code " + std::to_string(code)) + ")";
      }
      if (got > 0) return got;
    }
  }

 private:
  // The next raw bytes, none at the limit or the file's end.
  std::optional<std::string> refill() {
    raw_.resize(static_cast<std::size_t>(std::min<std::int64_t>(READ_BYTES, left_)));
    rawAt_ = 0;
    ssize_t got = 0;
    do got = ::read(descriptor_, raw_.data(), raw_.size());
    while (got < 0 && errno == EINTR);
    if (got < 0) {
      raw_.clear();
      return std::string(std::strerror(errno));
    }
    raw_.resize(static_cast<std::size_t>(got));
    left_ -= got;
    return std::nullopt;
  }

  int descriptor_;
  int openError_ = 0;
  std::int64_t left_;
  std::string raw_;
  std::size_t rawAt_ = 0;
  bool decided_ = false;
  bool gzip_ = false;
  bool zipping_ = false;
  bool betweenMembers_ = false;
  bool ended_ = false;
  z_stream zip_{};
};

SampleStreamReader::SampleStreamReader(std::string path, std::int32_t nodes, std::uint32_t chainId,
                                       std::int64_t byteLimit)
    : path_(std::move(path)),
      nodes_(nodes),
      header_(streamHeader(nodes, chainId)),
      source_(std::make_unique<Source>(path_, byteLimit)),
      lastEdges_(NO_EDGES) {}

SampleStreamReader::SampleStreamReader(SampleStreamReader&&) noexcept = default;
SampleStreamReader::~SampleStreamReader() = default;

Problem SampleStreamReader::errorHere(const std::string& message) const {
  return Problem{ProblemKind::Read, path_, line_, message};
}

std::variant<std::string_view, EndOfSamples, Problem> SampleStreamReader::nextLine() {
  if (done_) return EndOfSamples{};
  Source& source = *source_;
  if (source.openError() != 0) {
    done_ = true;
    return Problem{ProblemKind::Read, path_, 0, std::strerror(source.openError())};
  }
  // One line: read where it lies in the chunk, and gathered into `gathered_` only when it
  // crosses into the next chunk, so that a line costs no copy and no allocation of its own.
  gathered_.clear();
  std::string_view line;
  bool ended = false;
  while (!ended) {
    if (source.at == source.chunk.size()) {
      source.chunk.resize(READ_BYTES);
      auto read = source.read(source.chunk.data(), READ_BYTES);
      if (const auto* why = std::get_if<std::string>(&read)) {
        done_ = true;
        ++line_;
        return errorHere(*why);
      }
      const std::size_t got = std::get<std::size_t>(read);
      source.chunk.resize(got);
      source.at = 0;
      if (got == 0) {
        done_ = true;
        if (gathered_.empty() && line_ > 0) return EndOfSamples{};
        ++line_;
        if (line_ == 1 && gathered_.empty())
          return errorHere("expected the header \"" + header_.substr(0, header_.size() - 1) +
                           "\", got an empty file");
        return errorHere("expected a line end at the end of the file (a file cut short?)");
      }
    }
    const std::string_view rest(source.chunk.data() + source.at, source.chunk.size() - source.at);
    const std::size_t end = rest.find('\n');
    source.at += end == std::string_view::npos ? rest.size() : end + 1;
    ended = end != std::string_view::npos;
    if (ended && gathered_.empty()) {
      line = rest.substr(0, end);
    } else {
      gathered_.append(rest.substr(0, end));
      line = gathered_;
    }
    if (line.size() > longestLine(nodes_)) {
      done_ = true;
      ++line_;
      return errorHere("expected a line end within " + std::to_string(longestLine(nodes_)) +
                       " bytes, the longest line of a graph on " + std::to_string(nodes_) +
                       " nodes");
    }
  }
  ++line_;
  if (line_ == 1) {
    if (line.size() + 1 != header_.size() || !header_.starts_with(line)) {
      done_ = true;
      return errorHere("expected the header \"" + header_.substr(0, header_.size() - 1) + "\"");
    }
    return nextLine();
  }
  return line;
}

SampleCountsRead SampleStreamReader::nextSample(GraphMatrix* graph) {
  auto read = nextLine();
  if (auto* end = std::get_if<EndOfSamples>(&read)) return *end;
  if (auto* error = std::get_if<Problem>(&read)) return std::move(*error);
  const std::string_view line = std::get<std::string_view>(read);
  const auto fail = [&](const std::string& message) {
    done_ = true;
    return errorHere(message);
  };
  std::size_t at = 0;
  std::int64_t index = 0;
  if (!readNumber(line, at, index) || index != nextIndex_ || at == line.size() || line[at] != '\t')
    return fail("expected sample index " + std::to_string(nextIndex_) + " and a tab");
  const std::string_view edges = line.substr(at + 1);
  NumberedCounts sample{index, {}};
  // Whether an edge list is right depends on its text alone, and successive samples of a chain
  // often repeat: an edge list like the last one has its counts.
  if (!graph && edges == lastEdges_) {
    sample.counts = lastCounts_;
  } else {
    if (auto problem = readEdges(edges, nodes_, sample.counts, graph)) return fail(*problem);
    if (!graph) {
      lastEdges_.assign(edges);
      lastCounts_ = sample.counts;
    }
  }
  ++nextIndex_;
  return sample;
}

SampleRead SampleStreamReader::next() {
  GraphMatrix graph(nodes_);
  auto read = nextSample(&graph);
  if (auto* sample = std::get_if<NumberedCounts>(&read))
    return NumberedGraph{sample->index, std::move(graph), sample->counts};
  if (auto* end = std::get_if<EndOfSamples>(&read)) return *end;
  return std::move(std::get<Problem>(read));
}

SampleCountsRead SampleStreamReader::nextCounts() { return nextSample(nullptr); }

GraphMatrix SampleStreamReader::lastGraph() const {
  GraphMatrix graph(nodes_);
  EdgeCounts counts;
  // The edge list kept was read once without a fault (or is that of no edges).
  readEdges(lastEdges_, nodes_, counts, &graph);
  return graph;
}

}  // namespace mvrcg
