# Precompiled headers for the Windows builds: lumivarta_precompiled_headers(<target> [TEST])
#
# With mingw-w64, <windows.h> brings every one of the compiler's intrinsics
# headers with it; with the standard headers most files include, that is two
# thirds of a file's compile time. They are compiled once per build into one
# header for the program's libraries and one (adding GoogleTest) for the test
# programs, which the Windows-only targets reuse. The platform-free folders,
# whose files mostly do without the Windows headers, would only be slowed by
# loading them: they keep their plain includes. The host builds have no
# Windows headers and do not need this.
option(LUMIVARTA_PCH "Precompiled Windows and standard headers in the Windows builds" ON)

set(_lv_pch_headers
  <windows.h> <commctrl.h>
  <algorithm> <cstdint> <cstdio> <cstring> <filesystem> <functional> <map> <memory> <stdexcept> <string>
  <vector>)

# The flags of the header and of the files that use it:
# - -fpch-preprocess lets a compiler cache keep the files that use the header
#   (with its sloppiness pch_defines,time_macros; tools/check.sh sets it);
# - GCC 12 reports the standard library's own string copies, inlined from a
#   precompiled header, as out of bounds (a false report the same code does
#   not get from a plain include); the host builds keep the warning.
function(_lumivarta_pch_flags target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess -Wno-array-bounds -Wno-stringop-overread -Wno-stringop-overflow -Wno-restrict>)
endfunction()

# _lumivarta_pch_base(<name> [gtest]): the target that compiles one of the two
# headers, created once, with the flags of the targets that reuse it.
function(_lumivarta_pch_base name)
  if(TARGET ${name})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// compiles the precompiled header of ${name}\n")
  endif()
  add_library(${name} STATIC ${source})
  _lumivarta_warning_flags(${name})
  _lumivarta_pch_flags(${name})
  set(headers ${_lv_pch_headers})
  if(ARGV1 STREQUAL "gtest")
    target_link_libraries(${name} PRIVATE GTest::gtest)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  list(TRANSFORM headers REPLACE "(.+)" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

set(_lv_pch_platform_free_dirs Lib Converter Skins/Data Common tests/Lib tests/Converter tests/Skins/Data tests/Common)

function(lumivarta_precompiled_headers target)
  if(NOT WIN32 OR NOT LUMIVARTA_PCH)
    return()
  endif()
  file(RELATIVE_PATH dir ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(free IN LISTS _lv_pch_platform_free_dirs)
    if(dir STREQUAL free OR dir MATCHES "^${free}/")
      return()
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  _lumivarta_pch_flags(${target})
  if(ARGV1 STREQUAL "TEST")
    _lumivarta_pch_base(lv_pch_tests gtest)
    target_precompile_headers(${target} REUSE_FROM lv_pch_tests)
  else()
    _lumivarta_pch_base(lv_pch_program)
    target_precompile_headers(${target} REUSE_FROM lv_pch_program)
  endif()
endfunction()
