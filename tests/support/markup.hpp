#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mvrcg::testing {

// Every tag of an SVG picture or an HTML page written with self-closed empty elements
// (<meta .../>) is closed, in the right order, and there is one root element; declarations
// (<!DOCTYPE ...>) are skipped.
inline bool isBalanced(const std::string& markup) {
  std::vector<std::string> open;
  std::size_t roots = 0;
  for (std::size_t at = markup.find('<'); at != std::string::npos; at = markup.find('<', at + 1)) {
    const std::size_t end = markup.find('>', at);
    if (end == std::string::npos) return false;
    const std::string tag = markup.substr(at + 1, end - at - 1);
    if (tag.empty()) return false;
    if (tag.front() == '!') continue;
    const std::string name = tag.substr(0, tag.find_first_of(" /"));
    if (tag.front() == '/') {
      if (open.empty() || open.back() != tag.substr(1)) return false;
      open.pop_back();
    } else if (tag.back() != '/') {
      if (open.empty()) ++roots;
      open.push_back(name);
    }
  }
  return open.empty() && roots == 1;
}

// How often `needle` occurs in `text`, not overlapping.
inline std::size_t occurrences(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size()))
    ++count;
  return count;
}

}  // namespace mvrcg::testing
