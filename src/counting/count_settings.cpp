#include "counting/count_settings.hpp"

namespace mvrcg {

std::optional<Share> shareNamed(const std::string& name) {
  if (name == "no_bidirected") return Share::NoBidirected;
  if (name == "undirected_only") return Share::UndirectedOnly;
  return std::nullopt;
}

const char* shareName(Share share) {
  return share == Share::NoBidirected     ? "no_bidirected"
         : share == Share::UndirectedOnly ? "undirected_only"
                                          : "";
}

}  // namespace mvrcg
