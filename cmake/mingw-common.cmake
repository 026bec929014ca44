set(CMAKE_SYSTEM_NAME Windows)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR "${LUMIVARTA_MINGW_TRIPLET}")
set(CMAKE_C_COMPILER ${LUMIVARTA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUMIVARTA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${LUMIVARTA_MINGW_TRIPLET}-windres)

# The cross-built third-party libraries live in the dependency cache, outside
# the work tree; tools/deps.sh knows where. Asked on every configure, so that a
# build tree follows the cache when the dependency build changes.
if(DEFINED ENV{LUMIVARTA_DEPS_PREFIX})
  set(LUMIVARTA_DEPS_PREFIX "$ENV{LUMIVARTA_DEPS_PREFIX}")
elseif(NOT LUMIVARTA_DEPS_PREFIX)
  execute_process(
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../tools/deps.sh --print-prefix
    OUTPUT_VARIABLE _deps_root OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _deps_rc)
  if(NOT _deps_rc EQUAL 0)
    message(FATAL_ERROR "tools/deps.sh --print-prefix failed")
  endif()
  set(LUMIVARTA_DEPS_PREFIX "${_deps_root}/${CMAKE_SYSTEM_PROCESSOR}")
endif()
set(LUMIVARTA_MINGW_SYSROOT /usr/${LUMIVARTA_MINGW_TRIPLET})

set(CMAKE_FIND_ROOT_PATH ${LUMIVARTA_MINGW_SYSROOT} ${LUMIVARTA_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LUMIVARTA_DEPS_PREFIX)
