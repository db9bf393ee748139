// orvanta_invert that interrupts itself inside its file operations, for the tests of its output
// folder: it sends itself SIGKILL just before its n-th rename (ORVANTA_KILL_AT_RENAME=n), or
// SIGSTOP just before the rename onto a given path (ORVANTA_STOP_AT_RENAME_TO=path). Every
// rename of the program, those of the standard library included, comes through the one below.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>

#include <cstdlib>
#include <iostream>
#include <string_view>

#include "invert/invert_program.h"

namespace {

long renames_so_far = 0;

}  // namespace

extern "C" int rename(const char* from, const char* to) noexcept {
  static const char* const kill_at = std::getenv("ORVANTA_KILL_AT_RENAME");
  static const char* const stop_at = std::getenv("ORVANTA_STOP_AT_RENAME_TO");
  ++renames_so_far;
  if (kill_at != nullptr && renames_so_far == std::atol(kill_at)) raise(SIGKILL);
  if (stop_at != nullptr && std::string_view(to) == stop_at) raise(SIGSTOP);
  return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

int main(int argc, char** argv) {
  return orvanta::invert::run_invert_program({argv + 1, argv + argc}, std::cout, std::cerr);
}
