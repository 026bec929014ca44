# Fuzz targets of the parsers of stored files (preset "fuzz": clang with
# libFuzzer, AddressSanitizer and UBSan). With LUMIVARTA_FUZZ on, everything
# is compiled with the fuzzer's coverage instrumentation and the sanitizers;
# only the fuzz targets link the fuzzer's runtime and its main.
#
# lumivarta_add_fuzzer(<name> SOURCES <files...> LIBS <libs...> SEEDS <dirs or files...>)
#   Builds the fuzz target <name> (a program defining LLVMFuzzerTestOneInput)
#   and registers it with its seeds, which tools/fuzz.sh copies into a
#   corpus of its own before running the target. The target is part of the
#   build target "fuzzers". Relative seed paths are taken from the calling
#   folder.
#
# The registered targets are listed in <build>/fuzzers.txt, one a line:
#   <name> <program> <seed>[;<seed>...]   (fields separated by tabs)
option(LUMIVARTA_FUZZ "Build the fuzz targets (clang with libFuzzer)" OFF)

if(NOT LUMIVARTA_FUZZ)
  return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "LUMIVARTA_FUZZ needs clang (the fuzz preset sets it)")
endif()
if(NOT LUMIVARTA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "LUMIVARTA_FUZZ brings its own sanitizers: leave LUMIVARTA_SANITIZE empty")
endif()

# clang 14 cannot compile libstdc++'s <source_location>: a stand-in of ours.
if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 15)
  include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/clang14)
endif()

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

add_custom_target(fuzzers)
set_property(GLOBAL PROPERTY LUMIVARTA_FUZZERS "")

function(lumivarta_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;SEEDS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "lumivarta_add_fuzzer(${name}): no SOURCES")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  lumivarta_warnings(${name})
  add_dependencies(fuzzers ${name})
  set(seeds "")
  foreach(seed IN LISTS ARG_SEEDS)
    get_filename_component(seed "${seed}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT EXISTS "${seed}")
      message(FATAL_ERROR "lumivarta_add_fuzzer(${name}): seed ${seed} does not exist")
    endif()
    list(APPEND seeds "${seed}")
  endforeach()
  list(JOIN seeds "$<SEMICOLON>" seeds)
  set_property(GLOBAL APPEND_STRING PROPERTY LUMIVARTA_FUZZERS "${name}\t$<TARGET_FILE:${name}>\t${seeds}\n")
endfunction()

# The list is written once every folder has registered its targets.
function(_lumivarta_write_fuzzer_list)
  get_property(lines GLOBAL PROPERTY LUMIVARTA_FUZZERS)
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/fuzzers.txt" CONTENT "${lines}")
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _lumivarta_write_fuzzer_list)
