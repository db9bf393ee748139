#include <FL/Fl.H>

#include "orvanta_relax.h"

int main(int argc, char** argv) {
  create_main_window(argc, argv);
  return Fl::run();
}
