/*
 * Reports misuse of the vector and matrix templates: the fatal reports end the process, while
 * add_col_length_mismatch returns so that add_col can leave its matrix unchanged.
 */
#include "tmatrix.h"

#include <cstdlib>
#include <iostream>

namespace orvanta::contour {

// std::exit does not unwind the stack, so local objects of the callers are not destroyed.
void vector_index_fatal(unsigned i) {
  std::cerr << "Index out of range - " << i << " - EXIT Vector " << -1 << std::endl;
  std::exit(-1);
}

void matrix_row_fatal(unsigned i) {
  std::cerr << "Matrix index out of columns range " << i << std::endl
            << " EXIT " << -1 << std::endl;
  std::exit(-1);
}

void matrix_col_fatal(unsigned j) {
  std::cerr << "Matrix index out of rows range - " << j << " - EXIT " << -1 << std::endl;
  std::exit(-1);
}

void product_shape_fatal() {
  std::cerr << " No compatibilizan los numeros de filas y columnas de las matrices " << std::endl
            << " EXIT " << -1 << std::endl;
  std::exit(-1);
}

void add_col_length_mismatch() { std::cout << "number of rows must be equals" << std::endl; }

}  // namespace orvanta::contour
