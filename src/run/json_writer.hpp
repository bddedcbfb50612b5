#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mvrcg {

// Builds JSON text, one member or element per line with two-space indentation. The writer
// places the commas and line ends, so that a record grows by adding calls, not by editing text.
class JsonWriter {
 public:
  // The text is kept whole, for text().
  JsonWriter() = default;
  // The text goes to `sink` in pieces of about TEXT_PIECE bytes as it grows, and the rest once
  // the outermost value is closed, so that a text of any length is never held whole.
  explicit JsonWriter(std::function<void(std::string_view)> sink) : sink_(std::move(sink)) {}

  static constexpr std::size_t TEXT_PIECE = std::size_t{1} << 16;

  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();

  // The name of the next member of the open object.
  JsonWriter& key(std::string_view name);

  JsonWriter& string(std::string_view text);
  // A string whose text `write(take)` gives by calls of take(piece), each piece whole UTF-8
  // characters: quoted as it comes, without the whole text in memory.
  template <typename Write>
  JsonWriter& stringInPieces(Write&& write) {
    beginValue();
    text_ += '"';
    write([this](std::string_view piece) {
      appendEscaped(piece);
      handOnFullPieces();
    });
    text_ += '"';
    return *this;
  }
  JsonWriter& number(std::int64_t value);
  JsonWriter& boolean(bool value);

  // The text so far, ended by a line end once the outermost value is closed (with a sink, what
  // it has not yet been given).
  const std::string& text() const { return text_; }

 private:
  void beginValue();
  void appendEscaped(std::string_view text);
  void handOnFullPieces();
  void open(char bracket);
  void close(char bracket);

  std::function<void(std::string_view)> sink_;
  std::string text_;
  std::vector<bool> openHasItems_;  // per open object or array: has it a member yet?
  bool afterKey_ = false;
};

// `text` as a JSON string: quoted, with quotes, backslashes and control characters escaped.
// UTF-8 passes through unchanged; every byte that is not part of a UTF-8 character is written
// as the escape \udc80 to \udcff, so that the string is strict JSON for any bytes and
// parseJson gives the bytes back exactly.
std::string jsonQuoted(std::string_view text);

}  // namespace mvrcg
