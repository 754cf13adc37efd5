# Checks the manual page written from the help table: groff renders it without a warning, man
# shows it, it holds one tagged paragraph per option line of the full help, and the install
# step puts the program and the page where they belong.
foreach(tool groff man)
  find_program(${tool}_PROGRAM ${tool})
  if(NOT ${tool}_PROGRAM)
    message(FATAL_ERROR "${tool} is not installed")
  endif()
endforeach()

set(page ${BINARY_DIR}/molquen.1)
execute_process(COMMAND ${groff_PROGRAM} -man -Tutf8 -ww -z ${page}
  RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff reports on molquen.1 (status ${status}):\n${warnings}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 LC_ALL=C.UTF-8
  ${man_PROGRAM} -l ${page} RESULT_VARIABLE status OUTPUT_VARIABLE shown ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man -l molquen.1 failed (status ${status}):\n${warnings}")
endif()
foreach(text "/D:run,sleep,class,thread" "/Z[:n]" "R read-only" "~/.config/molquen/registry")
  string(FIND "${shown}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the shown page lacks \"${text}\"")
  endif()
endforeach()

file(READ ${page} source)
string(REGEX MATCHALL "\\.TP\n\\\\fB/" items "${source}")
list(LENGTH items count)
if(NOT count EQUAL 123)
  message(FATAL_ERROR "molquen.1 has ${count} option items instead of 123")
endif()

set(prefix ${BINARY_DIR}/install-check)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${prefix}
  RESULT_VARIABLE status OUTPUT_QUIET)
foreach(installed bin/molquen share/man/man1/molquen.1)
  if(NOT status EQUAL 0 OR NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "cmake --install did not install ${installed}")
  endif()
endforeach()
file(REMOVE_RECURSE ${prefix})
