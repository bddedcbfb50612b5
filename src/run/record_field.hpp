#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "run/json_reader.hpp"

namespace mvrcg {

// What reads the run record: a value with the path that names it, and the record's own refusals,
// shared by the record's reader and the members that each sample layout keeps in it.

// Why a record cannot be taken as it stands.
struct BadRecord : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void require(bool condition, const std::string& what);

// A value of the record with the path that names it ("chains[1].generator.front"), so that
// whatever is wrong with it is told in the record's own terms: where, what was expected and
// what is there.
class RecordField {
 public:
  RecordField(const JsonValue& value, std::string path);

  RecordField operator[](const char* name) const;
  RecordField operator[](std::size_t index) const;

  bool has(const char* name) const;
  std::size_t count() const;
  const std::string& path() const { return path_; }
  const std::string& text() const { return *as<std::string>("a string"); }
  bool truth() const { return *as<bool>("true or false"); }

  // A whole number from `min` to `max`; any other is refused, never cut to fit.
  std::int64_t integer(std::int64_t min, std::int64_t max) const;

 private:
  template <typename Kind>
  const Kind* as(const char* expected) const {
    const auto* kind = std::get_if<Kind>(&value_.data);
    if (kind == nullptr) wrong(expected);
    return kind;
  }

  [[noreturn]] void wrong(const std::string& expected) const;

  const JsonValue& value_;
  std::string path_;
};

// A member that the run's settings write must be in the record, and one they do not write
// must not be: a record edited on one side only (an option dropped from the arguments while
// its member stays) would otherwise go on as another run than the one its files belong to.
void requirePresentExactly(const RecordField& object, const char* name, bool expected);

}  // namespace mvrcg
