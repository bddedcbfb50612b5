#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "graph/text_file.hpp"
#include "run/gzip_member.hpp"

struct libdeflate_compressor;

namespace mvrcg {

// A file that one thread appends text to: the text is gathered in memory and handed to the
// kernel in large writes, so that appending costs no system call. flush() hands everything
// appended so far to the kernel and tells the file's length, the point a resumed run can cut the
// file back to once syncFlushed() has put it on stable storage. Gzip files write every hand-over
// (a full buffer or a flush) as a gzip member of its own, so that the file cut back to any
// flushed length is whole gzip (a series of members, which every gzip reader reads as one). A
// member whose text is mostly told repeats (see repeats()) is written with references to them
// and the rest as it is; any other is compressed by libdeflate.
class AppendFile {
 public:
  enum class Compression { None, Gzip };

  // Opens the file at `path` to append at `length` bytes, as a sync left it. Length 0 starts the
  // file afresh with `header`; an existing file is cut back to `length`, and refused when
  // shorter. Nothing is written before the first sync but the cut.
  static Result<AppendFile> open(const std::string& path, std::int64_t length,
                                 Compression compression, std::string_view header);

  AppendFile(AppendFile&& other) noexcept;
  AppendFile& operator=(AppendFile&&) = delete;
  ~AppendFile();

  // Where the caller appends its text; appended() then hands it on once enough has gathered.
  std::string& text() { return pending_; }
  std::optional<Problem> appended() {
    return pending_.size() < BUFFER_BYTES ? std::nullopt : drain(false);
  }
  // How many bytes of text were appended since the open: the position of the next one.
  std::int64_t textLength() const {
    return drainedText_ + static_cast<std::int64_t>(pending_.size());
  }
  // Tells that the appended bytes [at, at + length) repeat those at [from, from + length), as
  // positions of textLength(): a gzip file refers to them instead of compressing them again,
  // where both lie in the text not yet handed over. Repeats are told in ascending order.
  void repeats(std::int64_t at, std::size_t length, std::int64_t from);
  // Whether repeats() is heard (gzip) or not worth telling.
  bool hearsRepeats() const { return zip_ != nullptr; }

  // Writes what is pending (from the appending thread).
  std::optional<Problem> flush();
  // The file's length as of the last flush (or the open).
  std::int64_t flushedLength() const { return flushed_; }

  // Puts every byte flushed before the call on stable storage, and the first time the folder
  // entry of a new file too. It may run in another thread than the appending one, while that
  // appends on; one thread at a time.
  std::optional<Problem> syncFlushed();

 private:
  static constexpr std::size_t BUFFER_BYTES = 1 << 18;
  // A plain file's hand-overs of a full buffer end at a multiple of this in the file; the rest
  // (some 32 KiB on average) is moved to the front of the buffer.
  static constexpr std::size_t WRITE_ALIGNMENT = 1 << 16;

  AppendFile(std::string path, int descriptor, std::int64_t length, Compression compression);
  // Compresses (for gzip) and writes the pending text: all of it when `whole`, else a plain
  // file's up to a multiple of WRITE_ALIGNMENT.
  std::optional<Problem> drain(bool whole);
  std::optional<Problem> writeOut(const char* data, std::size_t size);

  std::string path_;
  int descriptor_ = -1;
  std::int64_t length_ = 0;   // bytes written to the file
  std::int64_t flushed_ = 0;  // as of the last flush
  bool folderSynced_ = true;  // false for a file this open created, until syncFlushed
  bool unflushed_ = false;    // text was written since the last flush
  std::string pending_;
  std::int64_t drainedText_ = 0;  // the text handed over since the open
  std::vector<Repeat> repeats_;   // in pending_, for gzip
  struct FreeCompressor {
    void operator()(libdeflate_compressor* compressor) const;
  };
  std::unique_ptr<libdeflate_compressor, FreeCompressor> zip_;
  std::string zipped_;
};

}  // namespace mvrcg
