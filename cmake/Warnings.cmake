# One warning set for all of our own targets: lumivarta_warnings(<target>)
function(lumivarta_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
  if(LUMIVARTA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
