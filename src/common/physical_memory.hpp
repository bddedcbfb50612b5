#pragma once

#include <unistd.h>

#include <cstdint>

namespace mvrcg {

// The bytes of physical memory of this machine, against which a run's or an array's size is
// checked before it is allocated; 0 when the system does not tell.
inline std::uint64_t physicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

}  // namespace mvrcg
