#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "chain/kernel/operators.hpp"

namespace mvrcg {

// The proposal kernels, chosen by --kernel NAME. A transition draws one operator of its
// kernel's list, each with the same probability, after the ordered pair (x, y), one of the
// n (n - 1), is drawn; the draw's number is the operator's position in the list.
enum class Kernel { Local, Mixed, Component };

inline constexpr Kernel DEFAULT_KERNEL = Kernel::Local;

struct KernelRow {
  Kernel kernel;
  std::string_view name;  // as the command line and the run record name it
  std::span<const std::int32_t> operators;
};

// local: one of eight local changes at the drawn pair. mixed: the same and the two pair
// operators that turn a directed edge around or into a bidirected one. component: the mixed
// ones and the two completed arrowhead changes, which take every change the plain ones take and
// besides orient or free a whole undirected component with the arrowheads around it (as two
// more rows rather than in the plain ones' places: the plain ones, drawn as often, cost less).
inline constexpr std::int32_t LOCAL_OPERATORS[] = {
    OP_ADD_UNDIRECTED, OP_REMOVE_UNDIRECTED, OP_ADD_DIRECTED,   OP_REMOVE_DIRECTED,
    OP_ADD_BIDIRECTED, OP_REMOVE_BIDIRECTED, OP_ADD_ARROWHEADS, OP_REMOVE_ARROWHEADS,
};
inline constexpr std::int32_t MIXED_OPERATORS[] = {
    OP_ADD_UNDIRECTED,   OP_REMOVE_UNDIRECTED,          OP_ADD_DIRECTED,   OP_REMOVE_DIRECTED,
    OP_ADD_BIDIRECTED,   OP_REMOVE_BIDIRECTED,          OP_ADD_ARROWHEADS, OP_REMOVE_ARROWHEADS,
    OP_REVERSE_DIRECTED, OP_SWITCH_DIRECTED_BIDIRECTED,
};

inline constexpr std::int32_t COMPONENT_OPERATORS[] = {
    OP_ADD_UNDIRECTED,
    OP_REMOVE_UNDIRECTED,
    OP_ADD_DIRECTED,
    OP_REMOVE_DIRECTED,
    OP_ADD_BIDIRECTED,
    OP_REMOVE_BIDIRECTED,
    OP_ADD_ARROWHEADS,
    OP_REMOVE_ARROWHEADS,
    OP_REVERSE_DIRECTED,
    OP_SWITCH_DIRECTED_BIDIRECTED,
    OP_ADD_ARROWHEADS_COMPLETED,
    OP_REMOVE_ARROWHEADS_COMPLETED,
};

// Indexed by Kernel.
inline constexpr KernelRow KERNELS[] = {
    {Kernel::Local, "local", LOCAL_OPERATORS},
    {Kernel::Mixed, "mixed", MIXED_OPERATORS},
    {Kernel::Component, "component", COMPONENT_OPERATORS},
};

constexpr const KernelRow& kernelRow(Kernel kernel) {
  return KERNELS[static_cast<std::size_t>(kernel)];
}

constexpr std::int32_t operatorCount(Kernel kernel) {
  return static_cast<std::int32_t>(kernelRow(kernel).operators.size());
}

// The operator that the draw `drawn` (0 to operatorCount - 1) of the kernel stands for.
constexpr const Operator& drawnOperator(Kernel kernel, std::int32_t drawn) {
  return OPERATORS[static_cast<std::size_t>(
      kernelRow(kernel).operators[static_cast<std::size_t>(drawn)])];
}

std::string_view kernelName(Kernel kernel);
std::optional<Kernel> kernelNamed(std::string_view name);
// The names to offer in a message, each between `quote`s: "local, mixed or component".
std::string kernelNames(std::string_view quote = "");

}  // namespace mvrcg
