/*
 * Translates kernels to and from their names through the KERNELS table, whose order is checked at
 * build time because kernelRow indexes it by enum value.
 */
#include "chain/kernel/kernel.hpp"

#include "common/name_table.hpp"

namespace mvrcg {

static_assert(indexedBy(KERNELS, &KernelRow::kernel), "KERNELS is indexed by Kernel");

std::string_view kernelName(Kernel kernel) { return kernelRow(kernel).name; }

std::optional<Kernel> kernelNamed(std::string_view name) {
  if (const KernelRow* row = rowNamed(KERNELS, name)) return row->kernel;
  return std::nullopt;
}

std::string kernelNames(std::string_view quote) { return namesText(KERNELS, quote); }

}  // namespace mvrcg
