#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/problem.hpp"

namespace mvrcg {

// Whether what a program is asked to hold fits the memory it can have is decided here, for
// every program and the Python module alike: each owner of large storage reports the bytes it
// takes for a node count (from the sizes of its types and containers), the caller adds them up,
// and one decision compares the sum with what is available, before anything is allocated.

// A count of bytes wide enough for every request: four matrices of 2^31 rows of 2^31 cells take
// about 2^66 bytes.
__extension__ using ByteCount = unsigned __int128;

// The memory that the process may still take: the smaller of what its address-space limit
// (ulimit -v) leaves and the memory that the machine has available (MemAvailable); none when
// neither is known.
std::optional<std::uint64_t> memoryAvailable();

// Why `what` (a plural subject, such as "the graphs of 2 chains on 100000 nodes"), which
// needs `bytes`, cannot be had from `available` bytes, or none when it can or nothing is known
// of what is available: "WHAT need N MiB, more than the M MiB of memory available", the need
// rounded up and what is available rounded down.
std::optional<Problem> memoryProblem(const std::string& what, ByteCount bytes,
                                     std::optional<std::uint64_t> available);

// "the graphs of 2 chains on 100000 nodes": the subject of memoryProblem for the graphs of
// `chains` chains on n nodes.
std::string chainGraphsSubject(std::uint64_t chains, std::int64_t n);

}  // namespace mvrcg
