# Lists the tests of every program (PROGRAMS, separated by "|") and fails when a parameterised case
# would print as the raw bytes of its struct ("GetParam() = 72-byte object <B0-13 ...>").
string(REPLACE "|" ";" _programs "${PROGRAMS}")
foreach(_program IN LISTS _programs)
  execute_process(COMMAND "${_program}" --gtest_list_tests
                  OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "${_program} --gtest_list_tests failed (${_status}): ${_errors}")
  endif()
  string(REGEX MATCHALL "[^\n]*-byte object[^\n]*" _raw "${_listing}")
  if(_raw)
    string(REPLACE ";" "\n" _raw "${_raw}")
    message(SEND_ERROR "${_program}: cases print as raw bytes:\n${_raw}")
  endif()
endforeach()
