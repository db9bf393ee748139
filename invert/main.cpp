#include <iostream>

#include "invert/invert_program.h"

int main(int argc, char** argv) {
  return orvanta::invert::run_invert_program({argv + 1, argv + argc}, std::cout, std::cerr);
}
