/*
 * Weighs a storage request against the memory still obtainable and words the refusal. The
 * machine's and the process's figures are read afresh at each call, and one that cannot be had
 * drops out instead of counting as zero.
 */
#include "common/memory_budget.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace mvrcg {

namespace {

constexpr std::uint64_t MIB = 1024 * 1024;

// The "MemAvailable" line of /proc/meminfo, in bytes.
std::optional<std::uint64_t> machineMemoryAvailable() {
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  std::uint64_t kilobytes = 0;
  std::string unit;
  // Each pass takes a name, a number and a unit, so the lines before MemAvailable must have all
  // three.
  while (meminfo >> name >> kilobytes >> unit)
    if (name == "MemAvailable:") return kilobytes * 1024;
  return std::nullopt;
}

// What the address-space limit leaves beside the address space already taken.
std::optional<std::uint64_t> addressSpaceLeft() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  // The first field of statm is the total virtual size in pages, which is what RLIMIT_AS bounds.
  if (!(statm >> pages)) return std::nullopt;
  const std::uint64_t used = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  // The comparison keeps the unsigned difference from wrapping when usage is already past the
  // limit.
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

// A count in decimal, of any width.
std::string decimal(ByteCount value) {
  std::string text;
  // Testing after the first digit makes 0 come out as "0", not as an empty text.
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value > 0);
  return text;
}

}  // namespace

std::optional<std::uint64_t> memoryAvailable() {
  const std::optional<std::uint64_t> machine = machineMemoryAvailable();
  const std::optional<std::uint64_t> process = addressSpaceLeft();
  if (machine && process) return std::min(*machine, *process);
  return machine ? machine : process;
}

std::string chainGraphsSubject(std::uint64_t chains, std::int64_t n) {
  return "the graphs of " + std::to_string(chains) + (chains == 1 ? " chain" : " chains") + " on " +
         std::to_string(n) + " nodes";
}

std::optional<Problem> memoryProblem(const std::string& what, ByteCount bytes,
                                     std::optional<std::uint64_t> available) {
  if (!available || bytes <= *available) return std::nullopt;
  // Opposite rounding keeps the two numbers apart: 5 MiB and one byte against 5 MiB reads as 6
  // against 5.
  return problemOf(ProblemKind::Memory, what + " need " + decimal((bytes + MIB - 1) / MIB) +
                                            " MiB, more than the " + decimal(*available / MIB) +
                                            " MiB of memory available");
}

}  // namespace mvrcg
