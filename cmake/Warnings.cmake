# One warning set for all of our own targets: lumivarta_warnings(<target> [TEST]).
# In the Windows builds it also gives the target the precompiled headers
# (cmake/PrecompiledHeaders.cmake); TEST: a test program's.
function(_lumivarta_warning_flags target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
  if(LUMIVARTA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(lumivarta_warnings target)
  _lumivarta_warning_flags(${target})
  lumivarta_precompiled_headers(${target} ${ARGN})
endfunction()
