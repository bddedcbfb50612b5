#include "run/json_writer.hpp"

#include <gtest/gtest.h>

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
  };
  for (const auto& c : cases) {
    EXPECT_EQ(jsonQuoted(c.text), c.quoted);
    EXPECT_EQ(parseJson(jsonQuoted(c.text)).string(), c.text) << c.quoted;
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

}  // namespace
}  // namespace mvrcg
