# Cross toolchain for the 32-bit Windows product (mingw-w64, POSIX thread model).
set(LUMIVARTA_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
