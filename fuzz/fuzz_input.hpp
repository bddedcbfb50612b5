#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mvrcg::fuzz {

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A command line from the input: its arguments separated by NUL bytes, which no argument holds.
inline std::vector<std::string> argumentsOf(std::string_view text) {
  std::vector<std::string> arguments;
  while (!text.empty()) {
    const std::size_t end = text.find('\0');
    arguments.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return arguments;
}

// Stops the fuzzer with the input that broke a property the code promises.
inline void require(bool property) {
  if (!property) __builtin_trap();
}

}  // namespace mvrcg::fuzz
