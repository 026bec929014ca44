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
