#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace mvrcg {

// A parsed JSON value: how a run record is read back to resume its run, and how tests check
// that what JsonWriter wrote is JSON and means what it should. Numbers are whole numbers only.
struct JsonValue {
  using Array = std::vector<JsonValue>;
  using Object = std::vector<std::pair<std::string, JsonValue>>;
  std::variant<std::nullptr_t, bool, std::int64_t, std::string, Array, Object> data;

  // The member `name` of an object, the element `index` of an array; throw when absent.
  const JsonValue& operator[](std::string_view name) const;
  const JsonValue& operator[](std::size_t index) const;
  std::size_t size() const;  // of an array or object

  const std::string& string() const { return std::get<std::string>(data); }
  std::int64_t number() const { return std::get<std::int64_t>(data); }
  bool boolean() const { return std::get<bool>(data); }
};

// Parses one JSON value that fills `text` up to trailing white space; throws
// std::runtime_error, naming the offset, on anything else.
JsonValue parseJson(std::string_view text);

}  // namespace mvrcg
