#include "run/json_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

#include "run/json_reader.hpp"

namespace mvrcg {
namespace {

TEST(JsonQuoted, EscapesWhatJsonRequires) {
  const struct {
    std::string text;
    const char* quoted;
  } cases[] = {
      {"out/", R"("out/")"},
      {"", R"("")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\runs\\", R"("C:\\runs\\")"},
      {"a\nb\tc\rd\be\ff", R"("a\nb\tc\rd\be\ff")"},
      {std::string("\x01\x1f", 2) + std::string(1, '\0'), R"("\u0001\u001f\u0000")"},
      {"\x7f\xc3\xa9", "\"\x7f\xc3\xa9\""},
      {"\xe2\x82\xac \xf0\x9f\x98\x80", "\"\xe2\x82\xac \xf0\x9f\x98\x80\""},
      // Bytes that are not UTF-8: a stray continuation byte, an overlong form, a surrogate, a
      // code point past U+10FFFF, a sequence cut short, bytes that start none.
      {"a\x80"
       "b",
       R"("a\udc80b")"},
      {"\xc0\x80", R"("\udcc0\udc80")"},
      {"\xed\xa0\x80", R"("\udced\udca0\udc80")"},
      {"\xf4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},
      {"\xe2\x82/", R"("\udce2\udc82/")"},
      {"\xff\xfe", R"("\udcff\udcfe")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(jsonQuoted(c.text), c.quoted);
    EXPECT_EQ(parseJson(jsonQuoted(c.text)).string(), c.text) << c.quoted;
  }
}

// Any bytes at all come back from the quoted text exactly, and the quoted text is ASCII but for
// whole UTF-8 characters, so that strict readers take it.
TEST(JsonQuoted, GivesBackAnyBytesExactly) {
  std::mt19937 engine(14);
  for (int trial = 0; trial < 20000; ++trial) {
    std::string text(engine() % 12, '\0');
    for (char& c : text)
      c = static_cast<char>(trial < 256 ? trial : static_cast<int>(engine() % 256));
    const std::string quoted = jsonQuoted(text);
    ASSERT_EQ(parseJson(quoted).string(), text) << quoted;
    for (const char c : quoted) ASSERT_GE(static_cast<unsigned char>(c), 0x20) << quoted;
    ASSERT_EQ(jsonQuoted(parseJson(quoted).string()), quoted);
  }
}

TEST(JsonWriter, PlacesCommasAndIndentation) {
  JsonWriter json;
  json.beginObject();
  json.key("a").number(-3);
  json.key("list").beginArray().string("x").boolean(true).beginObject().endObject().endArray();
  json.key("empty").beginArray().endArray();
  json.key("inner").beginObject().key("b").boolean(false).endObject();
  json.endObject();
  EXPECT_EQ(json.text(),
            "{\n"
            "  \"a\": -3,\n"
            "  \"list\": [\n"
            "    \"x\",\n"
            "    true,\n"
            "    {}\n"
            "  ],\n"
            "  \"empty\": [],\n"
            "  \"inner\": {\n"
            "    \"b\": false\n"
            "  }\n"
            "}\n");
  const auto parsed = parseJson(json.text());
  EXPECT_EQ(parsed["a"].number(), -3);
  EXPECT_EQ(parsed["list"].size(), 3u);
  EXPECT_FALSE(parsed["inner"]["b"].boolean());
}

// A writer with a sink hands on exactly the text that a writer kept whole makes, and a string
// given in pieces reaches the sink in pieces bounded by the piece size and a line, never held
// whole: so a record of millions of cells is written with little memory.
TEST(JsonWriter, HandsItsTextToASinkInBoundedPieces) {
  // Lines of 1 kB with characters that need escapes and others of several bytes, 2 MB in all.
  std::string line;
  for (int k = 0; line.size() < 1000; ++k) line += k % 7 == 0 ? "\"\\\t\u00e9\u20ac" : "-1,0,";
  line += '\n';
  const auto write = [&](JsonWriter& json) {
    json.beginObject();
    json.key("first").string("short");
    json.key("long").stringInPieces([&](const auto& take) {
      for (int k = 0; k < 2000; ++k) take(line);
    });
    json.key("after").beginArray().number(7).string(line).endArray();
    json.endObject();
  };
  JsonWriter whole;
  write(whole);
  std::string handedOn;
  std::size_t largestPiece = 0;
  JsonWriter streamed([&](std::string_view piece) {
    handedOn += piece;
    largestPiece = std::max(largestPiece, piece.size());
  });
  write(streamed);
  EXPECT_EQ(handedOn, whole.text());
  EXPECT_TRUE(streamed.text().empty());
  EXPECT_LE(largestPiece, JsonWriter::TEXT_PIECE + 2 * line.size());
  EXPECT_GT(whole.text().size(), 20 * JsonWriter::TEXT_PIECE);
  const auto parsed = parseJson(handedOn);
  EXPECT_EQ(parsed["long"].string().size(), 2000 * line.size());
  EXPECT_EQ(parsed["long"].string().substr(0, line.size()), line);
  EXPECT_EQ(parsed["after"][1].string(), line);
}

}  // namespace
}  // namespace mvrcg
