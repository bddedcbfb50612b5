#include "chain/kernel/kernel.hpp"

namespace mvrcg {

namespace {

constexpr bool rowsInOrder() {
  for (std::size_t k = 0; k < std::size(KERNELS); ++k)
    if (static_cast<std::size_t>(KERNELS[k].kernel) != k) return false;
  return true;
}
static_assert(rowsInOrder(), "KERNELS is indexed by Kernel");

}  // namespace

std::string_view kernelName(Kernel kernel) { return kernelRow(kernel).name; }

std::optional<Kernel> kernelNamed(std::string_view name) {
  for (const KernelRow& row : KERNELS)
    if (row.name == name) return row.kernel;
  return std::nullopt;
}

std::string kernelNames(std::string_view quote) {
  std::string names;
  for (std::size_t k = 0; k < std::size(KERNELS); ++k) {
    if (k > 0) names += k + 1 == std::size(KERNELS) ? " or " : ", ";
    names += std::string(quote) + std::string(KERNELS[k].name) + std::string(quote);
  }
  return names;
}

}  // namespace mvrcg
