# Test programs: GoogleTest, run natively on the host and under Wine for the
# Windows build (through CMAKE_CROSSCOMPILING_EMULATOR).
if(NOT BUILD_TESTING)
  return()
endif()

find_package(GTest REQUIRED)

if(WIN32)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tools/wine-run)
  set(LUMIVARTA_SHOT_DIR ${CMAKE_BINARY_DIR}/shots)
  file(MAKE_DIRECTORY ${LUMIVARTA_SHOT_DIR})
endif()

# lumivarta_add_test(<name> SOURCES ... [LIBS ...])
#   On the host every test case becomes a test of its own. Under Wine a test
#   program is one test: starting Wine for every case would cost more than the
#   cases themselves. Windows tests run in <build>/shots, where window
#   captures land.
function(lumivarta_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  lumivarta_warnings(${name})
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no WORKING_DIRECTORY ${LUMIVARTA_SHOT_DIR})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  else()
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
