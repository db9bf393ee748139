# orvanta::fltk: FLTK 1.3 with its OpenGL window and OpenGL itself, from Debian's packages.
# The package's FLTKConfig.cmake names a fluid program it does not ship, so the headers and
# libraries are located directly.
find_path(ORVANTA_FLTK_INCLUDE_DIR FL/Fl_Gl_Window.H REQUIRED)
find_library(ORVANTA_FLTK_LIBRARY fltk REQUIRED)
find_library(ORVANTA_FLTK_GL_LIBRARY fltk_gl REQUIRED)
find_package(OpenGL REQUIRED)

if(NOT TARGET orvanta::fltk)
  add_library(orvanta::fltk INTERFACE IMPORTED)
  target_include_directories(orvanta::fltk SYSTEM INTERFACE ${ORVANTA_FLTK_INCLUDE_DIR})
  target_link_libraries(orvanta::fltk INTERFACE
    ${ORVANTA_FLTK_GL_LIBRARY} ${ORVANTA_FLTK_LIBRARY} OpenGL::GL)
endif()
