# Every project target calls this so that warnings stay on and clean everywhere.
function(orvanta_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
endfunction()

# orvanta_library(TARGET ALIAS SOURCES...): a static library whose headers sit beside its
# sources, known to the other folders by its alias (orvanta::name). Its users include its
# headers by folder ("model/tensor_mesh.h"), so that two headers of one name never meet.
function(orvanta_library target alias)
  add_library(${target} STATIC ${ARGN})
  add_library(${alias} ALIAS ${target})
  orvanta_warnings(${target})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
endfunction()

# orvanta_vector_loops(SOURCES...): loops over math functions in these files run in vector
# registers. Math functions need not set errno and floating-point traps are off, so selects
# may replace branches; the results of each operation are unchanged.
function(orvanta_vector_loops)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES
    COMPILE_OPTIONS "-fno-math-errno;-fno-trapping-math;-fopenmp-simd")
endfunction()
