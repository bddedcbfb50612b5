/*
 * Passes the arguments after the program name to runSummary, whose result becomes the exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "summary/summary_run.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return mvrcg::runSummary(arguments, std::cout, std::cerr);
}
