# Windows programs and the run-time libraries beside them.
#
# Every program and test program goes to <build>/bin, next to the libraries it
# loads by bare file name (the media libraries, SQLite3.dll), as in the
# installed product. Our own code links its C and C++ run-time statically.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
add_link_options(-static -static-libgcc -static-libstdc++)

function(lumivarta_windows_program target)
  target_link_options(${target} PRIVATE -municode)
endfunction()

# The x86_64 dependency build has the run-time libraries; the i686 build only
# compiles and links, so it has none to copy.
file(GLOB _lv_runtime_dlls ${LUMIVARTA_DEPS_PREFIX}/bin/*.dll)
if(_lv_runtime_dlls)
  file(COPY ${_lv_runtime_dlls} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  # The media libraries use Debian's zlib for Windows and mingw-w64's threads.
  file(COPY ${LUMIVARTA_MINGW_SYSROOT}/lib/zlib1.dll ${LUMIVARTA_MINGW_SYSROOT}/lib/libwinpthread-1.dll
       DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
endif()
set(ZLIB_USE_STATIC_LIBS ON)
