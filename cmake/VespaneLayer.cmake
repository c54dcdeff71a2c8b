# vespane_layer(NAME DIR DEPS...): one static library of every .cpp file directly in DIR.
function(vespane_layer name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  # A layer can be empty for a while; a library still needs one source.
  set(stub ${CMAKE_BINARY_DIR}/layer_stubs/${name}.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// keeps an empty layer linkable\n")
  endif()
  add_library(${name} STATIC ${sources} ${stub})
  target_include_directories(${name} PUBLIC ${VESPANE_ROOT})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# vespane_test(NAME DIR DEPS...): one GoogleTest executable of every .cpp in DIR, run by CTest
# with the working directory at the project root.
function(vespane_test name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VESPANE_SOURCE_DIR="${VESPANE_ROOT}"
    VESPANE_FIXTURES_DIR="${VESPANE_ROOT}/../shared/fixtures"
    VESPANE_BUNDLE_DIR="${CMAKE_BINARY_DIR}/Vespane.app")
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${VESPANE_ROOT})
endfunction()
