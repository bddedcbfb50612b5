#include "run/gzip_member.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace mvrcg {
namespace {

// The text that zlib reads back from one gzip member, or "" when it is not whole gzip.
std::string inflated(const std::string& member) {
  z_stream zip{};
  EXPECT_EQ(inflateInit2(&zip, 16 + MAX_WBITS), Z_OK);
  std::string text(1 << 23, '\0');
  zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
  zip.avail_in = static_cast<uInt>(member.size());
  zip.next_out = reinterpret_cast<Bytef*>(text.data());
  zip.avail_out = static_cast<uInt>(text.size());
  const int code = inflate(&zip, Z_FINISH);
  const bool whole = code == Z_STREAM_END && zip.avail_in == 0;
  text.resize(text.size() - zip.avail_out);
  inflateEnd(&zip);
  return whole ? text : "";
}

// Repeats of every length from 1 to a few longest matches, at distances across the window's
// range (each length class and distance class of deflate's codes), and bytes of every value.
TEST(GzipMember, DecompressesToTheTextAtEveryLengthAndDistance) {
  std::mt19937 random(7);
  for (const std::size_t distance : {1, 2, 3, 4, 5, 7, 9, 100, 257, 1000, 4097, 24577, 32768}) {
    std::string text;
    std::vector<Repeat> repeats;
    for (std::size_t length = 1; length <= 3 * 258 + 3; length += length < 20 ? 1 : 37) {
      // Fresh bytes of every value, then a repeat of the bytes `distance` back.
      const std::size_t fresh = std::max<std::size_t>(distance, 50);
      for (std::size_t k = 0; k < fresh; ++k) text += static_cast<char>(random() % 256);
      const std::size_t at = text.size();
      for (std::size_t k = 0; k < length; ++k) text += text[at + k - distance];
      repeats.push_back({at, length, distance});
    }
    const std::string member = gzipMemberOfRepeats(text, repeats);
    EXPECT_EQ(inflated(member), text) << "distance " << distance;
  }
}

TEST(GzipMember, TextWithoutRepeatsAndEmptyText) {
  for (const std::string& text :
       {std::string(), std::string("0\t(no edges)\n"), std::string(1000, '\xff')}) {
    const std::string member = gzipMemberOfRepeats(text, {});
    EXPECT_EQ(inflated(member), text);
    EXPECT_FALSE(member.empty());
  }
}

// A line repeated many times is kept in a few bytes per line.
TEST(GzipMember, RepeatedLinesShrink) {
  const std::string line = "0->1, 0<-2, 1<->3, 2-3, 4->5, 5<->6\n";
  std::string text = line;
  std::vector<Repeat> repeats;
  for (int k = 0; k < 1000; ++k) {
    repeats.push_back({text.size(), line.size(), line.size()});
    text += line;
  }
  const std::string member = gzipMemberOfRepeats(text, repeats);
  EXPECT_EQ(inflated(member), text);
  EXPECT_LT(member.size(), text.size() / 8);
}

}  // namespace
}  // namespace mvrcg
