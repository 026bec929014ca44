# Debug information: line tables only (-g1) unless asked for in full. Line
# tables are enough for the sanitizers' and the crash reports' stack traces,
# and they make the build about a third faster than full information.
option(LUMIVARTA_FULL_DEBUG_INFO "Full debug information (-g) instead of line tables (-g1)" OFF)
if(NOT LUMIVARTA_FULL_DEBUG_INFO)
  foreach(_lv_lang C CXX)
    foreach(_lv_config DEBUG RELWITHDEBINFO)
      string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${_lv_lang}_FLAGS_${_lv_config}
             "${CMAKE_${_lv_lang}_FLAGS_${_lv_config}}")
    endforeach()
  endforeach()
endif()

# The debug information names the folders relative to the source folder
# ("./build/<preset>" for the compiler's working folder), so that the objects
# of a clone do not depend on where it lies and a compiler cache filled by
# one clone serves a fresh clone in another folder. A build folder outside
# the source folder is named "./build".
add_compile_options(-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.)
file(RELATIVE_PATH _lv_binary_in_source ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
if(_lv_binary_in_source MATCHES "^\\.\\./")
  add_compile_options(-fdebug-prefix-map=${CMAKE_BINARY_DIR}=./build)
endif()
