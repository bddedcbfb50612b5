/*
 * Checks that memoryProblem objects only when the bytes needed exceed the bytes available, and
 * that memoryAvailable, where it gives a figure at all, gives one above zero.
 */
#include "common/memory_budget.hpp"

#include <gtest/gtest.h>

namespace mvrcg {
namespace {

constexpr ByteCount MIB = 1024 * 1024;

TEST(MemoryProblem, RefusesOnlyWhatExceedsWhatIsAvailable) {
  // The comparison is in bytes and only the wording is in MiB, with the need rounded up and the
  // room down: 3 MiB + 1 against 2 MiB + 5 reads as 4 against 2. A need of 2^70 bytes, past 64
  // bits, must still print as 2^50 MiB.
  const struct {
    const char* label;
    ByteCount bytes;
    std::optional<std::uint64_t> available;
    std::optional<std::string> problem;
  } cases[] = {
      {"nothing known of what is available", ByteCount{1} << 100, std::nullopt, std::nullopt},
      {"exactly what is available", 5 * MIB, 5 * MIB, std::nullopt},
      {"nothing at all", 0, 0, std::nullopt},
      {"one byte too many", 1, 0, "the x need 1 MiB, more than the 0 MiB of memory available"},
      {"need rounded up, room down", 3 * MIB + 1, 2 * MIB + 5,
       "the x need 4 MiB, more than the 2 MiB of memory available"},
      {"beyond 64 bits", ByteCount{1} << 70, 0,
       "the x need 1125899906842624 MiB, more than the 0 MiB of memory available"},
  };
  for (const auto& c : cases) {
    const std::optional<Problem> problem = memoryProblem("the x", c.bytes, c.available);
    EXPECT_EQ(problem ? std::optional(problem->what) : std::nullopt, c.problem) << c.label;
    if (problem) {
      EXPECT_EQ(problem->kind, ProblemKind::Memory) << c.label;
    }
  }
}

// Wherever the figures come from, a running process may still take some memory.
TEST(MemoryAvailable, IsMoreThanNothingWhereKnown) {
  const std::optional<std::uint64_t> available = memoryAvailable();
  if (available) {
    EXPECT_GT(*available, 0u);
  }
}

}  // namespace
}  // namespace mvrcg
