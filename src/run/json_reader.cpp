#include "run/json_reader.hpp"

#include <charconv>
#include <stdexcept>

namespace mvrcg {

namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  JsonValue document() {
    JsonValue value = parseValue();
    skipSpace();
    if (at_ != text_.size()) fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(at_));
  }

  void skipSpace() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                  text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }

  char peek() {
    skipSpace();
    if (at_ >= text_.size()) fail("unexpected end");
    return text_[at_];
  }

  void expect(char c) {
    if (peek() != c) fail(std::string("expected '") + c + "'");
    ++at_;
  }

  bool takeWord(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  JsonValue parseValue() {
    const char c = peek();
    if (c == '{') return {parseObject()};
    if (c == '[') return {parseArray()};
    if (c == '"') return {parseString()};
    if (takeWord("true")) return {true};
    if (takeWord("false")) return {false};
    if (takeWord("null")) return {nullptr};
    return {parseNumber()};
  }

  JsonValue::Object parseObject() {
    expect('{');
    JsonValue::Object members;
    if (peek() == '}') {
      ++at_;
      return members;
    }
    for (;;) {
      if (peek() != '"') fail("expected a member name");
      std::string name = parseString();
      expect(':');
      members.emplace_back(std::move(name), parseValue());
      if (peek() == '}') {
        ++at_;
        return members;
      }
      expect(',');
    }
  }

  JsonValue::Array parseArray() {
    expect('[');
    JsonValue::Array elements;
    if (peek() == ']') {
      ++at_;
      return elements;
    }
    for (;;) {
      elements.push_back(parseValue());
      if (peek() == ']') {
        ++at_;
        return elements;
      }
      expect(',');
    }
  }

  std::int64_t parseNumber() {
    std::int64_t value = 0;
    const char* begin = text_.data() + at_;
    const auto [end, ec] = std::from_chars(begin, text_.data() + text_.size(), value);
    if (ec != std::errc() || end == begin) fail("expected a value");
    at_ += static_cast<std::size_t>(end - begin);
    return value;
  }

  // Control characters must be escaped; \u escapes are decoded to UTF-8 (no surrogate pairs,
  // which the program never writes).
  std::string parseString() {
    expect('"');
    std::string text;
    for (;;) {
      if (at_ >= text_.size()) fail("unterminated string");
      const char c = text_[at_++];
      if (c == '"') return text;
      if (static_cast<unsigned char>(c) < 0x20) fail("raw control character in a string");
      if (c != '\\') {
        text += c;
        continue;
      }
      if (at_ >= text_.size()) fail("unterminated escape");
      const char e = text_[at_++];
      switch (e) {
        case '"': case '\\': case '/': text += e; break;
        case 'b': text += '\b'; break;
        case 'f': text += '\f'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 't': text += '\t'; break;
        case 'u': appendUtf8(text, parseHex4()); break;
        default: fail("unknown escape");
      }
    }
  }

  unsigned parseHex4() {
    unsigned code = 0;
    const char* begin = text_.data() + at_;
    const auto [end, ec] = std::from_chars(begin, begin + std::min<std::size_t>(4, text_.size() - at_), code, 16);
    if (ec != std::errc() || end != begin + 4) fail("bad \\u escape");
    at_ += 4;
    return code;
  }

  static void appendUtf8(std::string& text, unsigned code) {
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else if (code < 0x800) {
      text += static_cast<char>(0xc0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3f));
    } else {
      text += static_cast<char>(0xe0 | (code >> 12));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
      text += static_cast<char>(0x80 | (code & 0x3f));
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

const JsonValue& JsonValue::operator[](std::string_view name) const {
  for (const auto& [key, value] : std::get<Object>(data))
    if (key == name) return value;
  throw std::out_of_range("JSON object has no member '" + std::string(name) + "'");
}

const JsonValue& JsonValue::operator[](std::size_t index) const {
  return std::get<Array>(data).at(index);
}

std::size_t JsonValue::size() const {
  if (const auto* object = std::get_if<Object>(&data)) return object->size();
  return std::get<Array>(data).size();
}

JsonValue parseJson(std::string_view text) { return Parser(text).document(); }

}  // namespace mvrcg
