#include "run/append_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

namespace mvrcg {

namespace {

Problem zipError(const std::string& path, int code) {
  return Problem{ProblemKind::Write, path, 0,
                 std::string("gzip compression failed (zlib code ") + std::to_string(code) + ")"};
}

}  // namespace

AppendFile::AppendFile(std::string path, int descriptor, std::int64_t length,
                       Compression compression)
    : path_(std::move(path)), descriptor_(descriptor), length_(length), flushed_(length) {
  if (compression == Compression::Gzip) {
    zip_ = std::make_unique<z_stream_s>();
    // 16 + the window size asks for a gzip wrapper. The fastest level: the lines of a stream
    // repeat so much that it already shrinks them about tenfold, at a fraction of the time.
    if (deflateInit2(zip_.get(), Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
      throw std::bad_alloc();
    zipped_.resize(BUFFER_BYTES);
  }
}

AppendFile::AppendFile(AppendFile&& other) noexcept
    : path_(std::move(other.path_)),
      descriptor_(std::exchange(other.descriptor_, -1)),
      length_(other.length_),
      flushed_(other.flushed_),
      folderSynced_(other.folderSynced_),
      unflushed_(other.unflushed_),
      pending_(std::move(other.pending_)),
      zip_(std::move(other.zip_)),
      zipped_(std::move(other.zipped_)) {}

AppendFile::~AppendFile() {
  if (zip_) deflateEnd(zip_.get());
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

std::optional<Problem> AppendFile::drain(bool endMember) {
  unflushed_ = unflushed_ || !pending_.empty();
  if (!zip_) {
    auto error = writeOut(pending_.data(), pending_.size());
    pending_.clear();
    return error;
  }
  z_stream_s& zip = *zip_;
  zip.next_in = reinterpret_cast<Bytef*>(pending_.data());
  zip.avail_in = static_cast<uInt>(pending_.size());
  const int flush = endMember ? Z_FINISH : Z_NO_FLUSH;
  for (;;) {
    zip.next_out = reinterpret_cast<Bytef*>(zipped_.data());
    zip.avail_out = static_cast<uInt>(zipped_.size());
    const int code = deflate(&zip, flush);
    if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) return zipError(path_, code);
    if (auto error = writeOut(zipped_.data(), zipped_.size() - zip.avail_out)) return error;
    if (code == Z_STREAM_END) break;
    if (!endMember && zip.avail_in == 0 && zip.avail_out != 0) break;
  }
  pending_.clear();
  if (endMember) deflateReset(&zip);
  return std::nullopt;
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
