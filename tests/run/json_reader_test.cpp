/*
 * Checks the JSON reader from both sides: what parseJson refuses, with the exact position and
 * wording of the error, and what it returns for valid text. It also pins down the nesting limit,
 * the decoding of escapes into bytes, and the messages JsonValue gives when a caller asks for a
 * member, element or kind that is not there.
 */
#include "run/json_reader.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "run/json_writer.hpp"

namespace mvrcg {
namespace {

// Gives the message of the syntax error, or "(accepted)" when the text parses, so that a wrongly
// accepted text shows up as a plain mismatch. Exceptions of other types pass through and fail the
// test.
std::string syntaxError(const std::string& text) {
  try {
    parseJson(text);
  } catch (const JsonSyntaxError& error) {
    return error.what();
  }
  return "(accepted)";
}

TEST(ParseJson, NamesTheLineColumnAndOffsetOfWhatIsNotJson) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "line 1, column 1 (byte 0): the text ends, expected a value"},
      {"{\n  \"a\": 1\n  \"b\": 2\n}", "line 3, column 3 (byte 13): expected ',' or '}'"},
      {"[1,\n2,\n]", "line 3, column 1 (byte 7): expected a value"},
      {"[1 2]", "line 1, column 4 (byte 3): expected ',' or ']'"},
      {"{\"a\" 1}", "line 1, column 6 (byte 5): expected ':'"},
      {"{1: 2}", "line 1, column 2 (byte 1): expected a member name"},
      {"tru", "line 1, column 1 (byte 0): expected a value"},
      {"-", "line 1, column 2 (byte 1): expected a digit"},
      {"+1", "line 1, column 1 (byte 0): expected a value"},
      {"007", "line 1, column 1 (byte 0): a number with a leading zero"},
      {"1e3", "line 1, column 2 (byte 1): a fraction or exponent, expected a whole number"},
      {"9223372036854775808",
       "line 1, column 1 (byte 0): a number beyond the 64-bit integers (9223372036854775808)"},
      {"\"abc", "line 1, column 5 (byte 4): the text ends inside a string"},
      {"\"\\u12\"", "line 1, column 4 (byte 3): expected four hexadecimal digits after \\u"},
      {"\"\\ud83d\\u0041\"", "line 1, column 2 (byte 1): a high surrogate without its low one"},
      {"\"\\udc7f\"", "line 1, column 2 (byte 1): a low surrogate without its high one"},
      {"1 2", "line 1, column 3 (byte 2): text after the value"},
      {"{\"a\": 1, \"b\": 2, \"a\": 3}",
       "line 1, column 18 (byte 17): a member name given twice in one object"},
  };
  for (const auto& c : cases) EXPECT_EQ(syntaxError(c.text), c.error) << c.text;
}

// The reader's recursion has a bound: deeper nesting is refused instead of exhausting the stack.
TEST(ParseJson, RefusesNestingBeyondItsLimit) {
  const auto nested = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  EXPECT_NO_THROW(parseJson(nested(MAX_JSON_NESTING)));
  EXPECT_EQ(syntaxError(nested(MAX_JSON_NESTING + 1)),
            "line 1, column 65 (byte 64): arrays and objects nested deeper than 64 levels");
  // The objects are never closed, so the limit has to strike while descending. Each level takes
  // the 5 bytes {"a": and the 65th brace therefore stands at byte 64 * 5 = 320.
  std::string members;
  for (int k = 0; k < 100000; ++k) members += "{\"a\":";
  EXPECT_EQ(syntaxError(members),
            "line 1, column 321 (byte 320): arrays and objects nested deeper than 64 levels");
}

TEST(ParseJson, DecodesEscapes) {
  const struct {
    const char* text;
    std::string value;
  } cases[] = {
      {R"("\u00e9\u20ac")", "\xc3\xa9\xe2\x82\xac"},
      {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
      {R"("\udc80\udcff")", "\x80\xff"},
      {R"("a\u0000b")", std::string("a\0b", 3)},
      {R"("\/\"\\")", "/\"\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(parseJson(c.text).string(), c.value) << c.text;
}

TEST(JsonValue, TellsWhatItExpectedOfAValueOfAnotherKind) {
  const JsonValue value = parseJson(R"({"a": [1, "x"], "b": null})");
  // Takes the access as a callable so that it runs inside the try block; "(no error)" marks an
  // access that went through.
  const auto whatOf = [](auto access) {
    try {
      access();
    } catch (const std::runtime_error& error) {
      return std::string(error.what());
    }
    return std::string("(no error)");
  };
  EXPECT_EQ(whatOf([&] { value["c"]; }), "no member \"c\"");
  EXPECT_EQ(whatOf([&] { value["a"][2]; }), "no element 2 in an array of 2");
  EXPECT_EQ(whatOf([&] { value["a"][1].number(); }), "expected a number, got a string");
  EXPECT_EQ(whatOf([&] { value["b"].string(); }), "expected a string, got null");
  EXPECT_EQ(whatOf([&] { value[0]; }), "expected an array, got an object");
}

}  // namespace
}  // namespace mvrcg
