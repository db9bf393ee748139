#include <filesystem>
#include <iostream>

#include "batch/batch_program.h"

int main(int argc, char** argv) {
  return orvanta::batch::run_batch_program({argv + 1, argv + argc}, std::cin, std::cout, std::cerr,
                                           std::filesystem::current_path());
}
