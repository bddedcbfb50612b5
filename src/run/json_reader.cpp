/*
 * Parses JSON text by recursive descent into a tree of JsonValue and gives typed access to that
 * tree. parseJson() runs a Parser whose methods share one read position and one nesting depth;
 * parseValue() chooses by the next character and recurs through parseObject() and parseArray().
 * Bad text throws JsonSyntaxError with its position, while asking a finished value for another
 * kind or an absent member throws a plain std::runtime_error.
 */
#include "run/json_reader.hpp"

#include <algorithm>
#include <charconv>
#include <set>

namespace mvrcg {

namespace {

constexpr unsigned ESCAPED_BYTE_BASE = 0xdc00;  // \udc80 .. \udcff: the bytes 0x80 .. 0xff

// Unlike std::isdigit, this ignores the locale and accepts a negative char.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Holds a view of the text, which must outlive the parser; the values it builds own their strings.
// An exception abandons the parse, so the methods restore neither at_ nor depth_ when they fail.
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
  [[noreturn]] void fail(const std::string& what) const { failAt(at_, what); }

  [[noreturn]] void failAt(std::size_t offset, const std::string& what) const {
    const std::string_view before = text_.substr(0, offset);
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column =
        offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    throw JsonSyntaxError(offset, line, column, what);
  }

  void skipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }

  // Skips white space and stays on the character found; `expected` serves the error message alone.
  char peek(const char* expected) {
    skipSpace();
    if (at_ >= text_.size()) fail(std::string("the text ends, expected ") + expected);
    return text_[at_];
  }

  void expect(char c, const char* expected) {
    if (peek(expected) != c) fail(std::string("expected ") + expected);
    ++at_;
  }

  // Compares a prefix and does not look at what follows: "truex" yields true, and the caller's
  // next check refuses the x.
  bool takeWord(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // Objects and arrays count their depth, so that the recursion has a bound.
  void enter() {
    // The 64th open level is accepted and the 65th refused. Every successful return from
    // parseObject() and parseArray() must lower depth_ again, or siblings would count as nesting.
    if (++depth_ > MAX_JSON_NESTING)
      fail("arrays and objects nested deeper than " + std::to_string(MAX_JSON_NESTING) + " levels");
  }

  JsonValue parseValue() {
    const char c = peek("a value");
    if (c == '{') return {parseObject()};
    if (c == '[') return {parseArray()};
    if (c == '"') return {parseString()};
    if (takeWord("true")) return {true};
    if (takeWord("false")) return {false};
    if (takeWord("null")) return {nullptr};
    if (c == '-' || isDigit(c)) return {parseNumber()};
    fail("expected a value");
  }

  JsonValue::Object parseObject() {
    enter();
    ++at_;
    JsonValue::Object members;
    // The empty object is handled apart from the loop, where a name must follow each comma, so
    // {"a":1,} is refused.
    if (peek("a member name or '}'") == '}') {
      ++at_;
      --depth_;
      return members;
    }
    // The set serves the duplicate check, while `members` keeps the order of the text.
    std::set<std::string> names;
    for (;;) {
      if (peek("a member name") != '"') fail("expected a member name");
      // Kept so that the error points at the repeated name's opening quote, not past its end.
      const std::size_t nameAt = at_;
      std::string name = parseString();
      // Readers differ on which of two equal names counts, so the record has each name once.
      if (!names.insert(name).second) failAt(nameAt, "a member name given twice in one object");
      expect(':', "':'");
      members.push_back({std::move(name), parseValue()});
      if (peek("',' or '}'") == '}') {
        ++at_;
        --depth_;
        return members;
      }
      expect(',', "',' or '}'");
    }
  }

  JsonValue::Array parseArray() {
    enter();
    ++at_;
    JsonValue::Array elements;
    // As with objects, ']' is accepted here or after an element, so [1,] fails in parseValue().
    if (peek("a value or ']'") == ']') {
      ++at_;
      --depth_;
      return elements;
    }
    for (;;) {
      elements.push_back(parseValue());
      if (peek("',' or ']'") == ']') {
        ++at_;
        --depth_;
        return elements;
      }
      expect(',', "',' or ']'");
    }
  }

  // JSON's number grammar, of which only whole numbers within 64 bits are taken.
  std::int64_t parseNumber() {
    // The grammar is checked by hand because from_chars would accept 007 and would stop quietly at
    // the point of 1.5. An exponent is refused even where the value is whole, as in 1e3.
    const std::size_t start = at_;
    if (text_[at_] == '-') ++at_;
    if (at_ >= text_.size() || !isDigit(text_[at_])) fail("expected a digit");
    if (text_[at_] == '0' && at_ + 1 < text_.size() && isDigit(text_[at_ + 1]))
      fail("a number with a leading zero");
    while (at_ < text_.size() && isDigit(text_[at_])) ++at_;
    if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E'))
      fail("a fraction or exponent, expected a whole number");
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text_.data() + start, text_.data() + at_, value);
    // Reached with well-formed digits, so a failure means overflow, for example
    // 9223372036854775808. The message quotes at most 40 characters of the number.
    if (ec != std::errc() || end != text_.data() + at_)
      failAt(start, "a number beyond the 64-bit integers (" +
                        std::string(text_.substr(start, std::min<std::size_t>(at_ - start, 40))) +
                        (at_ - start > 40 ? "...)" : ")"));
    return value;
  }

  // Control characters must be escaped. \u escapes are decoded to UTF-8, a surrogate pair to
  // the character it stands for.
  std::string parseString() {
    ++at_;
    std::string text;
    for (;;) {
      if (at_ >= text_.size()) fail("the text ends inside a string");
      const char c = text_[at_];
      if (c == '"') {
        ++at_;
        return text;
      }
      // Where char is signed, bytes from 0x80 up are negative and would pass for control
      // characters without the cast.
      if (static_cast<unsigned char>(c) < 0x20) fail("a raw control character in a string");
      ++at_;
      if (c != '\\') {
        text += c;
        continue;
      }
      if (at_ >= text_.size()) fail("the text ends inside an escape");
      const char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          text += e;
          break;
        case 'b':
          text += '\b';
          break;
        case 'f':
          text += '\f';
          break;
        case 'n':
          text += '\n';
          break;
        case 'r':
          text += '\r';
          break;
        case 't':
          text += '\t';
          break;
        case 'u':
          appendEscaped(text);
          break;
        default:
          // Both characters of the escape have been read, so two back is the backslash.
          failAt(at_ - 2, "an unknown escape");
      }
    }
  }

  unsigned parseHex4() {
    unsigned code = 0;
    const char* begin = text_.data() + at_;
    const auto [end, ec] =
        std::from_chars(begin, begin + std::min<std::size_t>(4, text_.size() - at_), code, 16);
    if (ec != std::errc() || end != begin + 4) fail("expected four hexadecimal digits after \\u");
    at_ += 4;
    return code;
  }

  void appendEscaped(std::string& text) {
    // The offset of the backslash, for errors about the whole escape.
    const std::size_t start = at_ - 2;
    const unsigned code = parseHex4();
    if (code >= 0xd800 && code < 0xdc00) {
      if (text_.substr(at_, 2) != "\\u") failAt(start, "a high surrogate without its low one");
      at_ += 2;
      const unsigned low = parseHex4();
      if (low < 0xdc00 || low >= 0xe000) failAt(start, "a high surrogate without its low one");
      appendUtf8(text, 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00));
    } else if (code >= 0xdc00 && code < 0xe000) {
      if (code < ESCAPED_BYTE_BASE + 0x80 || code > ESCAPED_BYTE_BASE + 0xff)
        failAt(start, "a low surrogate without its high one");
      text += static_cast<char>(code - ESCAPED_BYTE_BASE);
    } else {
      appendUtf8(text, code);
    }
  }

  // The lead byte tells the length, and each further byte carries six bits: 0xe9 becomes 0xc3
  // 0xa9. Callers pass no surrogates and at most 0x10ffff, the largest value a pair can give, so
  // four bytes suffice.
  static void appendUtf8(std::string& text, unsigned code) {
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else if (code < 0x800) {
      text += static_cast<char>(0xc0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
      text += static_cast<char>(0xe0 | (code >> 12));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
      text += static_cast<char>(0x80 | (code & 0x3f));
    } else {
      text += static_cast<char>(0xf0 | (code >> 18));
      text += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
      text += static_cast<char>(0x80 | (code & 0x3f));
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t depth_ = 0;
};

// The reference points into `value` and is good only as long as that value lives unchanged.
template <typename Kind>
const Kind& as(const JsonValue& value, const char* expected) {
  if (const auto* kind = std::get_if<Kind>(&value.data)) return *kind;
  throw std::runtime_error(std::string("expected ") + expected + ", got " + value.kindName());
}

}  // namespace

JsonSyntaxError::JsonSyntaxError(std::size_t offset_, std::size_t line_, std::size_t column_,
                                 const std::string& what)
    : std::runtime_error("line " + std::to_string(line_) + ", column " + std::to_string(column_) +
                         " (byte " + std::to_string(offset_) + "): " + what),
      offset(offset_),
      line(line_),
      column(column_) {}

// Searches in text order. A member whose value is JSON null gives a pointer to that value; a null
// pointer means that the name is absent.
const JsonValue* JsonValue::find(std::string_view name) const {
  for (const Member& member : as<Object>(*this, "an object"))
    if (member.name == name) return &member.value;
  return nullptr;
}

const JsonValue& JsonValue::operator[](std::string_view name) const {
  if (const JsonValue* value = find(name)) return *value;
  throw std::runtime_error("no member \"" + std::string(name) + "\"");
}

const JsonValue& JsonValue::operator[](std::size_t index) const {
  const Array& elements = as<Array>(*this, "an array");
  if (index >= elements.size())
    throw std::runtime_error("no element " + std::to_string(index) + " in an array of " +
                             std::to_string(elements.size()));
  return elements[index];
}

std::size_t JsonValue::size() const {
  // Objects are tried first, so that as() has to raise the error for scalars alone.
  if (const auto* object = std::get_if<Object>(&data)) return object->size();
  return as<Array>(*this, "an array or object").size();
}

const std::string& JsonValue::string() const { return as<std::string>(*this, "a string"); }
std::int64_t JsonValue::number() const { return as<std::int64_t>(*this, "a number"); }
bool JsonValue::boolean() const { return as<bool>(*this, "true or false"); }

const char* JsonValue::kindName() const {
  // Indexed by the variant's alternative, so the order must follow the declaration of `data`:
  // index 2 is std::int64_t, "a number".
  static constexpr const char* NAMES[] = {"null",     "true or false", "a number",
                                          "a string", "an array",      "an object"};
  return NAMES[data.index()];
}

JsonValue parseJson(std::string_view text) { return Parser(text).document(); }

}  // namespace mvrcg
