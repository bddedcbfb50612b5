// Exact values on few nodes: the essential graphs of all MVR chain graphs on n nodes, enumerated
// from the definitions, and the uniform means of the summary's statistics over them.

#include <iostream>
#include <string>
#include <vector>

#include "tools/enumerate_run.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return mvrcg::tools::runEnumerate(arguments, std::cout, std::cerr);
}
