#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mvrcg {

// A parsed JSON value: how a run record is read back to resume its run, and how tests check
// that what JsonWriter wrote is JSON and means what it should. Numbers are whole numbers only.
struct JsonValue {
  struct Member;
  using Array = std::vector<JsonValue>;
  using Object = std::vector<Member>;  // in the order of the text
  std::variant<std::nullptr_t, bool, std::int64_t, std::string, Array, Object> data;

  // The member `name` of an object, the element `index` of an array; these and the accessors
  // below throw std::runtime_error, naming what was expected, for a value of another kind or a
  // member or element that is not there.
  const JsonValue& operator[](std::string_view name) const;
  const JsonValue& operator[](std::size_t index) const;
  std::size_t size() const;  // of an array or object

  // The member `name` of an object, or null when there is none.
  const JsonValue* find(std::string_view name) const;

  const std::string& string() const;
  std::int64_t number() const;
  bool boolean() const;

  // "an object", "an array", "a string", "a number", "true or false" or "null".
  const char* kindName() const;
};

// A named struct rather than a pair, which some compilers cannot instantiate inside the value
// that it is a member of.
struct JsonValue::Member {
  std::string name;
  JsonValue value;
};

// Deeper nesting than this is refused, so that no text can exhaust the reader's stack; a run
// record nests four levels.
inline constexpr std::size_t MAX_JSON_NESTING = 64;

// Text that is not JSON as the reader takes it: where (line and column counted from 1, byte
// offset from 0) and what was expected there.
struct JsonSyntaxError : std::runtime_error {
  JsonSyntaxError(std::size_t offset, std::size_t line, std::size_t column,
                  const std::string& what);
  std::size_t offset;
  std::size_t line;
  std::size_t column;
};

// Parses one JSON value that fills `text` up to trailing white space, strictly as RFC 8259
// has it, with whole numbers that fit 64 bits and no member name twice in one object. In strings,
// \udc80 to \udcff (lone low surrogates, which no UTF-8 text can hold) stand for the single bytes
// 0x80 to 0xff, as jsonQuoted writes bytes that are not UTF-8; other bytes outside ASCII are taken
// as they stand. Throws JsonSyntaxError on anything else.
JsonValue parseJson(std::string_view text);

}  // namespace mvrcg
