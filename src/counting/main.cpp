// mvrcg-count: the number of essential graphs on n nodes, or the share of a property among
// them, estimated with error bars.

#include <iostream>
#include <string>
#include <vector>

#include "counting/count_run.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return mvrcg::runCount(arguments, std::cout, std::cerr);
}
