#include "common/option_table.hpp"

#include <algorithm>
#include <charconv>

namespace mvrcg {

std::string boundsWording(const NumberBounds& bounds) {
  if (bounds.mostShown)
    return "an integer from " + std::to_string(bounds.least) + " to " + std::to_string(bounds.most);
  if (bounds.least == std::numeric_limits<std::int32_t>::min()) return "a whole number";
  return "a whole number of at least " + std::to_string(bounds.least);
}

std::optional<std::int64_t> wholeNumberIn(const std::string& text, const NumberBounds& bounds) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  if (value < bounds.least || value > bounds.most) return std::nullopt;
  return value;
}

std::string takesNot(const std::string& wording, const std::string& value) {
  return "takes " + wording + ", not '" + value + "'";
}

std::string choicesHelp(const std::vector<NamedChoice>& choices, std::string_view separator) {
  std::string text;
  for (const NamedChoice& choice : choices) {
    if (!text.empty()) text += separator;
    text += '"';
    text += choice.name;
    text += '"';
    if (choice.isDefault) text += " (the default)";
    if (!choice.description.empty()) {
      text += ' ';
      text += choice.description;
    }
  }
  return text;
}

std::string optionHelpLines(const std::string& label, const std::string& help, std::size_t column) {
  constexpr std::size_t WIDTH = 80;  // of a terminal, which help lines stay within
  const std::string indent(column, ' ');
  std::string text = "  " + label;
  // At least one blank between the label and its first line; a label that reaches the column
  // is followed by two, or stands on a line of its own when the first line would not fit.
  const std::size_t firstLine = std::min(help.find('\n'), help.size());
  if (text.size() < column) {
    text += std::string(column - text.size(), ' ');
  } else if (text.size() + 2 + firstLine <= WIDTH) {
    text += "  ";
  } else {
    text += "\n" + indent;
  }
  for (std::size_t start = 0;;) {
    const std::size_t end = help.find('\n', start);
    text += help.substr(start, end - start) + "\n";
    if (end == std::string::npos) return text;
    start = end + 1;
    text += indent;
  }
}

}  // namespace mvrcg
