/*
 * Reads a parsed JSON record by stepping from field to field, each step making a new RecordField
 * that carries the longer path. Every typed read goes through as<Kind>, which hands a mismatch to
 * wrong, and every refusal here leaves as a thrown BadRecord.
 */
#include "run/record_field.hpp"

#include <utility>

#include "run/json_writer.hpp"

namespace mvrcg {

void require(bool condition, const std::string& what) {
  if (!condition) throw BadRecord(what);
}

// Only a reference to the value is kept, so the JsonValue must outlive this field and those
// reached from it.
RecordField::RecordField(const JsonValue& value, std::string path)
    : value_(value), path_(std::move(path)) {}

RecordField RecordField::operator[](const char* name) const {
  // Called for its check alone: it throws unless the value is an object.
  as<JsonValue::Object>("an object");
  const JsonValue* member = value_.find(name);
  // The outermost value has an empty path, so its member is "chains" and not ".chains".
  const std::string path = path_.empty() ? name : path_ + "." + name;
  if (member == nullptr) throw BadRecord("the member " + path + " is missing");
  return {*member, path};
}

RecordField RecordField::operator[](std::size_t index) const {
  const JsonValue::Array& elements = *as<JsonValue::Array>("an array");
  const std::string path = path_ + "[" + std::to_string(index) + "]";
  if (index >= elements.size()) throw BadRecord("the element " + path + " is missing");
  return {elements[index], path};
}

bool RecordField::has(const char* name) const {
  as<JsonValue::Object>("an object");
  return value_.find(name) != nullptr;
}

std::size_t RecordField::count() const { return as<JsonValue::Array>("an array")->size(); }

std::int64_t RecordField::integer(std::int64_t min, std::int64_t max) const {
  // Built before the type check because a value of another kind and a number out of range are
  // refused in the same words.
  const std::string range =
      "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  const std::int64_t number = *as<std::int64_t>(range.c_str());
  if (number < min || number > max) wrong(range);
  return number;
}

void RecordField::wrong(const std::string& expected) const {
  std::string got = value_.kindName();
  // Numbers and strings are shown by value, other kinds by name; a string over 40 bytes is told by
  // its length alone to keep the message short.
  if (const auto* number = std::get_if<std::int64_t>(&value_.data)) got = std::to_string(*number);
  if (const auto* text = std::get_if<std::string>(&value_.data))
    got = text->size() <= 40 ? jsonQuoted(*text)
                             : "a string of " + std::to_string(text->size()) + " bytes";
  throw BadRecord((path_.empty() ? std::string("the record") : path_) + ": expected " + expected +
                  ", got " + got);
}

void requirePresentExactly(const RecordField& object, const char* name, bool expected) {
  if (object.has(name) == expected) return;
  const std::string path = object.path().empty() ? name : object.path() + "." + name;
  throw BadRecord("the member " + path +
                  (expected ? " is missing" : " does not match the arguments"));
}

}  // namespace mvrcg
