#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/problem.hpp"

namespace mvrcg {

// The folder that holds the file at `path` (or the file whose name starts with `path`): "." for
// a name without a folder, "/" for one at the root.
std::string folderOf(const std::string& path);

// A file is written to a temporary beside it, named the file's path, this mark and six letters
// or digits, and renamed over the file once complete. The mark is one no user file is likely to
// carry, so that leftovers of a killed write can be told apart and removed.
inline constexpr std::string_view TEMPORARY_MARK = ".~mvrcg-partial-";
inline constexpr std::size_t TEMPORARY_RANDOM_PART = 6;

// Whether a write returns once the bytes are handed to the kernel, or only once they and the
// file's name are on stable storage.
enum class Durability { Cached, Synced };

// Why `path` cannot be an output file, or none, as a problem in writing it: it must
// be a regular file, which a write replaces, or not exist yet. Anything else there (a folder, a
// FIFO, a device, a symbolic link or a socket) would be replaced by a regular file, and so is left
// alone and refused.
std::optional<Problem> outputPathProblem(const std::string& path);

// Creates or replaces the file at `path` with `text`, atomically, if outputPathProblem allows: a
// reader, a stopped run or a crash sees the whole old or the whole new file. Every step is checked:
// a missing folder, a refused permission, a full disk or a file size limit all come back as an
// error instead of a silently lost file. Synced also flushes the text before the rename and the
// folder after it.
std::optional<Problem> writeTextFile(const std::string& path, std::string_view text,
                                     Durability durability = Durability::Cached);

// A file written in pieces and put in place at once, as writeTextFile puts its text: the pieces
// go to a temporary beside it, which commit() renames over the file. A reader, a stopped run or
// a crash sees the whole old or the whole new file, and a file never committed leaves nothing.
class ReplacingFile {
 public:
  // The temporary for `path`, if outputPathProblem allows.
  static Result<ReplacingFile> open(const std::string& path);
  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&&) = delete;
  ~ReplacingFile();

  // Appends `text`; the first failure is kept, and commit() tells it.
  void write(std::string_view text);
  // Closes the temporary and renames it over the file (Synced: flushing the text before the
  // rename and the folder after it), or removes it and tells why not. Call once.
  std::optional<Problem> commit(Durability durability);

 private:
  ReplacingFile(std::string path, std::string temporary, int descriptor);

  std::string path_;
  std::string temporary_;
  int descriptor_ = -1;  // open until the commit
  std::optional<Problem> error_;
};

// Writes `size` bytes at `data` to the open file `descriptor`, retrying short writes and EINTR.
// False with errno set when a write fails.
bool writeAll(int descriptor, const char* data, std::size_t size);

// Flushes the folder that holds `path` to stable storage, so that a name created or renamed in
// it survives a power loss.
std::optional<Problem> syncFolderOf(const std::string& path);

}  // namespace mvrcg
