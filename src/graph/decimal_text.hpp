#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace mvrcg {

// Appends `value` in plain decimal, as the stream's default integer formatting writes it, without
// a temporary string: the writers of samples and tables append millions of numbers.
inline void appendDecimal(std::string& text, std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.append(digits, end);
}

}  // namespace mvrcg
