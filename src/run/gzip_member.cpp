/*
 * Builds a gzip member from text whose repeats are already known, without searching for matches.
 * gzipMemberOfRepeats() walks the repeats in order, sends the text between them as literals and
 * the repeats as back references, all through BitWriter into one block of fixed codes, then adds
 * the checksum and length. The repeats must ascend without overlapping, lie within the text and
 * reach at most 32768 bytes back.
 */
#include "run/gzip_member.hpp"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace mvrcg {

namespace {

// A code of `length` bits, reversed, as deflate sends Huffman codes first bit first.
struct Code {
  std::uint32_t bits = 0;
  std::uint32_t length = 0;
};

// For example, 0x30 in 8 bits (00110000) becomes 0x0C (00001100).
constexpr std::uint32_t reversed(std::uint32_t value, std::uint32_t length) {
  std::uint32_t result = 0;
  for (std::uint32_t k = 0; k < length; ++k) result |= ((value >> k) & 1) << (length - 1 - k);
  return result;
}

// The fixed literal/length code of each symbol 0..287.
constexpr std::array<Code, 288> FIXED_CODES = [] {
  std::array<Code, 288> codes{};
  for (std::uint32_t symbol = 0; symbol < 288; ++symbol) {
    Code code;
    if (symbol < 144)
      code = {0x30 + symbol, 8};
    else if (symbol < 256)
      code = {0x190 + symbol - 144, 9};
    else if (symbol < 280)
      code = {symbol - 256, 7};
    else
      code = {0xC0 + symbol - 280, 8};
    codes[symbol] = {reversed(code.bits, code.length), code.length};
  }
  return codes;
}();

constexpr std::uint32_t END_OF_BLOCK = 256;
constexpr std::size_t LONGEST_MATCH = 258;
constexpr std::size_t SHORTEST_MATCH = 3;

// Bits gathered first bit first into whole bytes.
class BitWriter {
 public:
  explicit BitWriter(std::string& out) : out_(out) {}
  void put(std::uint64_t bits, std::uint32_t length) {
    // Fewer than 32 bits are waiting on entry, so up to 32 more fit in the 64. `bits` must have
    // nothing set above `length`, or it would spoil the bits that follow.
    gathered_ |= bits << count_;
    count_ += length;
    if (count_ >= 32) {
      const auto word = static_cast<std::uint32_t>(gathered_);
      const char bytes[4] = {static_cast<char>(word), static_cast<char>(word >> 8),
                             static_cast<char>(word >> 16), static_cast<char>(word >> 24)};
      out_.append(bytes, 4);
      gathered_ >>= 32;
      count_ -= 32;
    }
  }
  void symbol(std::uint32_t value) { put(FIXED_CODES[value].bits, FIXED_CODES[value].length); }
  // The last bits, padded to a byte.
  void finish() {
    // With 11 bits left this writes two bytes, the second holding 3 bits and zeros above them; the
    // trailer can then start on a whole byte.
    for (; count_ > 0; count_ = count_ > 8 ? count_ - 8 : 0) {
      out_ += static_cast<char>(gathered_);
      gathered_ >>= 8;
    }
  }

 private:
  std::string& out_;
  std::uint64_t gathered_ = 0;
  std::uint32_t count_ = 0;
};

void putLiterals(BitWriter& bits, std::string_view text) {
  // Without the cast, a byte above 127 could become a negative char and index outside the code
  // table.
  for (const char c : text) bits.symbol(static_cast<unsigned char>(c));
}

// One reference of 3 to 258 bytes, 1 to 32768 back.
void putMatch(BitWriter& bits, std::uint32_t length, std::uint32_t distance) {
  // The longest match has a symbol of its own without extra bits; the formula below would give 284
  // and five extra bits.
  if (length == LONGEST_MATCH) {
    bits.symbol(285);
  } else if (length < 11) {
    bits.symbol(257 + length - 3);
  } else {
    // Length 20 gives t = 17, high = 4 and extra = 2: symbol 269, then the extra bits 1.
    const std::uint32_t t = length - 3;
    const auto high = static_cast<std::uint32_t>(std::bit_width(t)) - 1;
    const std::uint32_t extra = high - 2;
    bits.symbol(257 + 4 * (high - 1) + ((t >> extra) & 3));
    bits.put(t & ((1u << extra) - 1), extra);
  }
  if (distance <= 4) {
    bits.put(reversed(distance - 1, 5), 5);
  } else {
    // Distance 100 gives t = 99, high = 6 and extra = 5: symbol 13, then the extra bits 3. Only
    // the symbol is reversed, as extra bits are sent lowest bit first.
    const std::uint32_t t = distance - 1;
    const auto high = static_cast<std::uint32_t>(std::bit_width(t)) - 1;
    const std::uint32_t extra = high - 1;
    bits.put(reversed(2 * high + ((t >> extra) & 1), 5), 5);
    bits.put(t & ((1u << extra) - 1), extra);
  }
}

void putLittleEndian(std::string& out, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) out += static_cast<char>(value >> (8 * k));
}

}  // namespace

std::string gzipMemberOfRepeats(std::string_view text, const std::vector<Repeat>& repeats) {
  // The header: deflate, no name, no time, from Unix.
  std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
  out.reserve(text.size() / 4 + 64);
  BitWriter bits(out);
  bits.put(1, 1);  // the last block
  bits.put(1, 2);  // of fixed codes
  std::size_t at = 0;
  for (const Repeat& repeat : repeats) {
    // A repeat that began before `at` would make this unsigned length wrap around.
    putLiterals(bits, text.substr(at, repeat.at - at));
    at = repeat.at;
    for (std::size_t left = repeat.length; left > 0;) {
      if (left < SHORTEST_MATCH) {
        putLiterals(bits, text.substr(at, left));
        at += left;
        break;
      }
      // Never leave fewer than 3 bytes for a last piece of the repeat.
      std::size_t take = std::min(left, LONGEST_MATCH);
      // With 260 bytes left it takes 257 instead of 258, so that the last 3 can still be a
      // reference.
      if (left > take && left - take < SHORTEST_MATCH) take = left - SHORTEST_MATCH;
      putMatch(bits, static_cast<std::uint32_t>(take), static_cast<std::uint32_t>(repeat.distance));
      at += take;
      left -= take;
    }
  }
  putLiterals(bits, text.substr(at));
  bits.symbol(END_OF_BLOCK);
  bits.finish();
  // Checksum and length are those of the uncompressed text, the length modulo 2^32.
  putLittleEndian(out, libdeflate_crc32(0, text.data(), text.size()));
  putLittleEndian(out, static_cast<std::uint32_t>(text.size()));
  return out;
}

}  // namespace mvrcg
