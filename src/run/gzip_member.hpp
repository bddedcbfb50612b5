#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mvrcg {

// Bytes of a text that repeat earlier bytes of it: text[at, at + length) equals
// text[at - distance, at - distance + length).
struct Repeat {
  std::size_t at = 0;
  std::size_t length = 0;
  std::size_t distance = 0;
};

// The farthest back that a gzip member can refer.
inline constexpr std::size_t GZIP_WINDOW = 32768;

// One whole gzip member of `text` in which each of `repeats` (ascending, not overlapping, each
// within GZIP_WINDOW and the text) is a reference to the bytes it repeats and every other byte a
// literal, in one block of deflate's fixed codes: a writer that knows which of its bytes repeat
// compresses them without searching for matches. It decompresses to `text` exactly.
std::string gzipMemberOfRepeats(std::string_view text, const std::vector<Repeat>& repeats);

}  // namespace mvrcg
