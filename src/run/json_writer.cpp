#include "run/json_writer.hpp"

#include <cstdio>

namespace mvrcg {

std::string jsonQuoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\b': quoted += "\\b"; break;
      case '\f': quoted += "\\f"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          quoted += escape;
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

void JsonWriter::beginValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (openHasItems_.empty()) return;
  if (openHasItems_.back()) text_ += ',';
  openHasItems_.back() = true;
  text_ += '\n';
  text_.append(2 * openHasItems_.size(), ' ');
}

void JsonWriter::open(char bracket) {
  beginValue();
  text_ += bracket;
  openHasItems_.push_back(false);
}

void JsonWriter::close(char bracket) {
  const bool hadItems = openHasItems_.back();
  openHasItems_.pop_back();
  if (hadItems) {
    text_ += '\n';
    text_.append(2 * openHasItems_.size(), ' ');
  }
  text_ += bracket;
  if (openHasItems_.empty()) text_ += '\n';
}

JsonWriter& JsonWriter::beginObject() {
  open('{');
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  close('}');
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  open('[');
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  close(']');
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  beginValue();
  text_ += jsonQuoted(name) + ": ";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
  beginValue();
  text_ += jsonQuoted(text);
  return *this;
}

JsonWriter& JsonWriter::number(std::int64_t value) {
  beginValue();
  text_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  beginValue();
  text_ += value ? "true" : "false";
  return *this;
}

}  // namespace mvrcg
