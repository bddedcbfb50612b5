#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mvrcg {

// Builds JSON text, one member or element per line with two-space indentation. The writer
// places the commas and line ends, so that a record grows by adding calls, not by editing text.
class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();

  // The name of the next member of the open object.
  JsonWriter& key(std::string_view name);

  JsonWriter& string(std::string_view text);
  JsonWriter& number(std::int64_t value);
  JsonWriter& boolean(bool value);

  // The text so far, ended by a line end once the outermost value is closed.
  const std::string& text() const { return text_; }

 private:
  void beginValue();
  void open(char bracket);
  void close(char bracket);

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
