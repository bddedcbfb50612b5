#include "run/append_file.hpp"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

namespace mvrcg {

namespace {

// The members that are not mostly told repeats (short streams, lines longer than the window)
// go to libdeflate's fastest level, which still shrinks a stream's lines about twentyfold.
constexpr int GZIP_LEVEL = 1;

}  // namespace

void AppendFile::FreeCompressor::operator()(libdeflate_compressor* compressor) const {
  libdeflate_free_compressor(compressor);
}

AppendFile::AppendFile(std::string path, int descriptor, std::int64_t length,
                       Compression compression)
    : path_(std::move(path)), descriptor_(descriptor), length_(length), flushed_(length) {
  if (compression == Compression::Gzip) {
    zip_.reset(libdeflate_alloc_compressor(GZIP_LEVEL));
    if (!zip_) throw std::bad_alloc();
  }
}

void AppendFile::repeats(std::int64_t at, std::size_t length, std::int64_t from) {
  if (!zip_ || from < drainedText_ || at - from > static_cast<std::int64_t>(GZIP_WINDOW) ||
      at <= from || length == 0)
    return;
  const auto start = static_cast<std::size_t>(at - drainedText_);
  const auto distance = static_cast<std::size_t>(at - from);
  if (!repeats_.empty() && repeats_.back().at + repeats_.back().length == start &&
      repeats_.back().distance == distance) {
    repeats_.back().length += length;
    return;
  }
  repeats_.push_back({start, length, distance});
}

AppendFile::AppendFile(AppendFile&& other) noexcept
    : path_(std::move(other.path_)),
      descriptor_(std::exchange(other.descriptor_, -1)),
      length_(other.length_),
      flushed_(other.flushed_),
      folderSynced_(other.folderSynced_),
      unflushed_(other.unflushed_),
      pending_(std::move(other.pending_)),
      drainedText_(other.drainedText_),
      repeats_(std::move(other.repeats_)),
      zip_(std::move(other.zip_)),
      zipped_(std::move(other.zipped_)) {}

AppendFile::~AppendFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

Result<AppendFile> AppendFile::open(const std::string& path, std::int64_t length,
                                    Compression compression, std::string_view header) {
  const int flags = O_WRONLY | O_CLOEXEC | (length == 0 ? O_CREAT | O_TRUNC : 0);
  const int descriptor = ::open(path.c_str(), flags, 0666);
  if (descriptor < 0) return writeProblemFromErrno(path);
  AppendFile file(path, descriptor, length, compression);
  file.folderSynced_ = length != 0;
  if (length != 0) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return writeProblemFromErrno(path);
    if (status.st_size < length)
      return Problem{ProblemKind::Write, path, 0,
                     "it holds " + std::to_string(status.st_size) + " bytes, fewer than the " +
                         std::to_string(length) + " that the run record counts"};
    if (::ftruncate(descriptor, length) != 0) return writeProblemFromErrno(path);
  }
  if (::lseek(descriptor, length, SEEK_SET) < 0) return writeProblemFromErrno(path);
  file.pending_.reserve(BUFFER_BYTES + BUFFER_BYTES / 4);
  if (length == 0) file.pending_ += header;
  file.unflushed_ = !file.pending_.empty();
  return file;
}

std::optional<Problem> AppendFile::writeOut(const char* data, std::size_t size) {
  if (!writeAll(descriptor_, data, size)) return writeProblemFromErrno(path_);
  length_ += static_cast<std::int64_t>(size);
  return std::nullopt;
}

std::optional<Problem> AppendFile::drain(bool whole) {
  if (pending_.empty()) return std::nullopt;
  unflushed_ = true;
  if (!zip_) {
    std::size_t size = pending_.size();
    if (!whole) {
      // Up to the last multiple of WRITE_ALIGNMENT of the file: the page cache then takes the
      // writes in large pieces (large folios), which cost it less than the small pieces it
      // makes where a write starts or ends between them. The rest waits for the next hand-over.
      const auto past = static_cast<std::size_t>((length_ + static_cast<std::int64_t>(size)) %
                                                 static_cast<std::int64_t>(WRITE_ALIGNMENT));
      if (past < size) size -= past;
    }
    drainedText_ += static_cast<std::int64_t>(size);
    auto error = writeOut(pending_.data(), size);
    pending_.erase(0, size);
    return error;
  }
  drainedText_ += static_cast<std::int64_t>(pending_.size());
  std::size_t repeated = 0;
  for (const Repeat& repeat : repeats_) repeated += repeat.length;
  std::size_t size = 0;
  // Literals of the fixed codes take a byte each: only a text that is nearly all repeats (a
  // stream's lines at 10 transitions per sample are) comes out smaller that way than searched.
  if (10 * repeated >= 9 * pending_.size()) {
    zipped_ = gzipMemberOfRepeats(pending_, repeats_);
    size = zipped_.size();
  } else {
    // One whole member: the room that libdeflate asks for always holds it.
    zipped_.resize(libdeflate_gzip_compress_bound(zip_.get(), pending_.size()));
    size = libdeflate_gzip_compress(zip_.get(), pending_.data(), pending_.size(), zipped_.data(),
                                    zipped_.size());
    if (size == 0)
      return Problem{ProblemKind::Write, path_, 0, "gzip compression failed (no room for it)"};
  }
  pending_.clear();
  repeats_.clear();
  return writeOut(zipped_.data(), size);
}

std::optional<Problem> AppendFile::flush() {
  if (!unflushed_ && pending_.empty()) return std::nullopt;
  if (auto error = drain(true)) return error;
  flushed_ = length_;
  unflushed_ = false;
  return std::nullopt;
}

std::optional<Problem> AppendFile::syncFlushed() {
  if (::fdatasync(descriptor_) != 0) return writeProblemFromErrno(path_);
  if (!folderSynced_) {
    if (auto error = syncFolderOf(path_)) return error;
    folderSynced_ = true;
  }
  return std::nullopt;
}

}  // namespace mvrcg
