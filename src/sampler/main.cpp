/*
 * Runs the sampler on the arguments and exits with its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "sampler/run.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return mvrcg::run(arguments, std::cout, std::cerr);
}
