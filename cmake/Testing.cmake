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

# The media files that engine tests read, made by the fixture "test_media"
# (tests/CMakeLists.txt) on the host, for the Windows build too. The builds of
# one checkout share them: they are the same files for every build, made by
# the host's ffmpeg, and the scripts that make them wait for each other.
set(LUMIVARTA_TEST_MEDIA_DIR ${CMAKE_SOURCE_DIR}/build/testmedia)

# A test program's files are compiled a few at a time as one (a "unity"
# build): most of a test file's compile time goes to the headers it shares
# with the files beside it (GoogleTest, the framework, the engine), which a
# batch reads once. The files of a batch therefore share one namespace: a
# helper of one file must not take a name that another file of its program
# gives to something else. LUMIVARTA_UNITY_TESTS=OFF compiles them one by one.
# The batches are written here rather than by CMake's UNITY_BUILD, whose
# batches include their files by absolute paths: ours name them relative to
# the batch, so that a batch reads the same in every clone and the compiler
# cache serves a second clone too.
option(LUMIVARTA_UNITY_TESTS "Compile each test program's files in batches" ON)
set(LUMIVARTA_UNITY_BATCH 8 CACHE STRING "Test files compiled as one")
function(lumivarta_unity_sources target)
  if(NOT LUMIVARTA_UNITY_TESTS)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}.batches)
  set(kept "")
  set(batch "")
  set(count 0)
  set(index 0)
  set(batches "")
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT path MATCHES "\\.cpp$")
      list(APPEND kept ${source})
      continue()
    endif()
    file(RELATIVE_PATH relative ${dir} ${path})
    string(APPEND batch "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL LUMIVARTA_UNITY_BATCH)
      file(CONFIGURE OUTPUT ${dir}/batch${index}.cpp CONTENT "${batch}" @ONLY)
      list(APPEND batches ${dir}/batch${index}.cpp)
      math(EXPR index "${index} + 1")
      set(batch "")
      set(count 0)
    endif()
  endforeach()
  if(count GREATER 0)
    file(CONFIGURE OUTPUT ${dir}/batch${index}.cpp CONTENT "${batch}" @ONLY)
    list(APPEND batches ${dir}/batch${index}.cpp)
  endif()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
endfunction()

# lumivarta_wine_place(<test>): a test of a Windows build that runs a Windows
# program asks for one place of the resource "wine" (tools/wine-slots.sh: a
# display and a Wine prefix of its own), so that a run with a resource file
# (tools/check.sh) runs a few such tests side by side without their windows
# meeting; a plain ctest run has no resource file and runs them as before.
# Most of them wait (for messages, timers, Wine's server) rather than
# compute. Those that compute (conversions, the profile catalogue) are named
# in LUMIVARTA_COMPUTING_TESTS and take every processor of the run as well,
# so that they run alone: side by side their time would only grow, and so
# would their neighbours'.
set(LUMIVARTA_COMPUTING_TESTS ProfileConversionTests)
function(lumivarta_wine_place test)
  if(NOT WIN32)
    return()
  endif()
  set_property(TEST ${test} PROPERTY RESOURCE_GROUPS "wine:1")
  if(test IN_LIST LUMIVARTA_COMPUTING_TESTS)
    set_property(TEST ${test} PROPERTY PROCESSORS 64)
  endif()
endfunction()

# lumivarta_add_test(<name> SOURCES ... [LIBS ...] [MEDIA])
#   On the host every test case becomes a test of its own. Under Wine a test
#   program is one test: starting Wine for every case would cost more than the
#   cases themselves. Windows tests run in <build>/shots, where window
#   captures land.
#   SHARDS n: under Wine the program runs as n tests, each with every n-th of
#   its cases (GoogleTest's shards), which run side by side like any other
#   Windows tests (lumivarta_wine_place): for a program much longer than
#   the others. On the host every case is a test already.
#   MEDIA: the program reads test media (tests/support/TestMedia.h): it links
#   lv_testmedia, its tests wait for the fixture and get LUMIVARTA_TEST_MEDIA.
#   Every test program runs through tools/run-gtest: a skipped case fails the
#   run unless tests/allowed-skips.txt names it with its reason (under Wine a
#   skip would otherwise pass with the whole program, on the host as a
#   skipped test). On the host an allowed skip still shows as skipped.
function(lumivarta_add_test name)
  cmake_parse_arguments(ARG "MEDIA" "SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  lumivarta_unity_sources(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  lumivarta_warnings(${name} TEST)
  set(properties "")
  if(ARG_MEDIA)
    target_link_libraries(${name} PRIVATE lv_testmedia)
    set(properties FIXTURES_REQUIRED test_media ENVIRONMENT LUMIVARTA_TEST_MEDIA=${LUMIVARTA_TEST_MEDIA_DIR})
  endif()
  if(WIN32)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
                          "${CMAKE_SOURCE_DIR}/tools/run-gtest;${CMAKE_SOURCE_DIR}/tools/wine-run")
    if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
      add_test(NAME ${name} COMMAND ${name} --gtest_color=no WORKING_DIRECTORY ${LUMIVARTA_SHOT_DIR})
      set_tests_properties(${name} PROPERTIES TIMEOUT 600 ${properties})
      lumivarta_wine_place(${name})
      return()
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last})
      math(EXPR number "${shard} + 1")
      set(test ${name}-${number}of${ARG_SHARDS})
      add_test(NAME ${test} COMMAND ${name} --gtest_color=no WORKING_DIRECTORY ${LUMIVARTA_SHOT_DIR})
      set_tests_properties(${test} PROPERTIES TIMEOUT 600 ${properties})
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${shard})
      lumivarta_wine_place(${test})
    endforeach()
  else()
    include(GoogleTest)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tools/run-gtest")
    if(properties)
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
    else()
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
    endif()
  endif()
endfunction()
