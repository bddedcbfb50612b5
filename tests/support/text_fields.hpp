#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace mvrcg::testing {

// The pieces of a text between separators: the cells of a CSV line with ',', the lines of a
// text with '\n' (a last separator ends the last piece instead of starting an empty one).
inline std::vector<std::string> fieldsOf(const std::string& text, char separator) {
  std::vector<std::string> fields;
  std::istringstream in(text);
  for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
  return fields;
}

inline std::vector<std::string> linesOf(const std::string& text) { return fieldsOf(text, '\n'); }

}  // namespace mvrcg::testing
