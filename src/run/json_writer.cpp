#include "run/json_writer.hpp"

#include <cstdio>

namespace mvrcg {

namespace {

// The length of the UTF-8 sequence that starts `text`, or 0 when its first byte starts none:
// a stray continuation byte, an overlong form, a surrogate, a code point beyond U+10FFFF or a
// sequence cut short.
std::size_t utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned low = 0x80, high = 0xbf;  // the range of the second byte
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (byte(k) < 0x80 || byte(k) > 0xbf) return 0;
  return length;
}

std::string unicodeEscape(unsigned code) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", code);
  return escape;
}

}  // namespace

namespace {

// Appends `text` to `quoted` as the inside of a JSON string, in place: a long text (a last
// sample's matrix) is not copied once more on the way.
void appendEscapedText(std::string& quoted, std::string_view text) {
  while (!text.empty()) {
    const char c = text.front();
    std::size_t taken = 1;
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\b':
        quoted += "\\b";
        break;
      case '\f':
        quoted += "\\f";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          quoted += unicodeEscape(static_cast<unsigned char>(c));
        } else if (const std::size_t length = utf8SequenceLength(text); length > 0) {
          quoted.append(text.substr(0, length));
          taken = length;
        } else {
          // A byte that is not UTF-8 becomes the lone surrogate U+DC00 + byte, which no UTF-8
          // text can hold, so that the string stays strict JSON and reads back to this byte
          // (Python's json gives it back with os.fsencode, its "surrogateescape").
          quoted += unicodeEscape(0xdc00 + static_cast<unsigned char>(c));
        }
    }
    text.remove_prefix(taken);
  }
}

}  // namespace

std::string jsonQuoted(std::string_view text) {
  std::string quoted = "\"";
  appendEscapedText(quoted, text);
  quoted += '"';
  return quoted;
}

void JsonWriter::appendEscaped(std::string_view text) { appendEscapedText(text_, text); }

void JsonWriter::handOnFullPieces() {
  if (!sink_ || text_.size() < TEXT_PIECE) return;
  sink_(text_);
  text_.clear();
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
  if (!openHasItems_.empty()) return handOnFullPieces();
  text_ += '\n';
  if (sink_) {
    sink_(text_);
    text_.clear();
  }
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
  // Room for a text kept whole and its quotes at once: a long text grows the record by its own
  // length rather than by doubling it.
  if (!sink_) text_.reserve(text_.size() + text.size() + 2);
  return stringInPieces([&](const auto& take) { take(text); });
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
