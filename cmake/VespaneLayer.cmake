# vespane_layer(NAME DIR USES folder... [LIBS target...]): one static library of every .cpp file
# under DIR. The library's include path holds only DIR and the folders named after USES, so an
# #include of any other folder of the project fails to compile: that is how the layers are held.
# USES names folders, not libraries; each one's library is linked too.
function(vespane_layer name dir)
  cmake_parse_arguments(PARSE_ARGV 2 layer "" "" "USES;LIBS")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${VESPANE_ROOT}/${dir}/*.cpp)
  set(view ${CMAKE_BINARY_DIR}/layer_include/${dir})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  set(deps)
  foreach(folder ${dir} ${layer_USES})
    file(CREATE_LINK ${VESPANE_ROOT}/${folder} ${view}/${folder} SYMBOLIC)
    if(NOT folder STREQUAL dir)
      list(APPEND deps vespane_${folder})
    endif()
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${view} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${deps} ${layer_LIBS})
endfunction()

# vespane_test(NAME DIR DEPS...): one GoogleTest executable of every .cpp under DIR; each test
# case is its own CTest test, run with the working directory at the project root. Tests see the
# whole source tree: they wire the simulated desktop to the program.
function(vespane_test name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${VESPANE_ROOT} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VESPANE_SOURCE_DIR="${VESPANE_ROOT}"
    VESPANE_FIXTURES_DIR="${VESPANE_ROOT}/tests/fixtures"
    VESPANE_BUNDLE_DIR="${CMAKE_BINARY_DIR}/Vespane.app")
  gtest_discover_tests(${name} WORKING_DIRECTORY ${VESPANE_ROOT} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VESPANE_BUNDLE_DIR=${CMAKE_BINARY_DIR}/Vespane.app")
endfunction()
