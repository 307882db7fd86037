# SPDX-License-Identifier: MIT
# Every test runs through own_home.sh (its own home, settings, data and working folder), and
# between two looks at the player's real files, which must come out unchanged.
set(FROSTMERE_OWN_HOME bash ${CMAKE_CURRENT_LIST_DIR}/own_home.sh)
set(frostmere_real_files ${CMAKE_CURRENT_LIST_DIR}/real_files.sh)

# add_test(NAME name COMMAND ...) for this project's tests.
function(frostmere_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME" "COMMAND")
  if(NOT arg_NAME OR NOT arg_COMMAND OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "frostmere_add_test(NAME name COMMAND command...)")
  endif()
  list(POP_FRONT arg_COMMAND program)
  if(TARGET ${program})
    set(program $<TARGET_FILE:${program}>)
  endif()
  add_test(NAME ${arg_NAME} COMMAND ${FROSTMERE_OWN_HOME} ${program} ${arg_COMMAND})
  set_tests_properties(${arg_NAME} PROPERTIES FIXTURES_REQUIRED real_files)
  set_property(GLOBAL APPEND PROPERTY frostmere_own_home_tests ${arg_NAME})
endfunction()

# The looks at the real files, before and after the rest; they alone see the real home.
function(frostmere_real_files_guard)
  set(note ${CMAKE_BINARY_DIR}/real_files.before)
  add_test(NAME real_files.before COMMAND bash ${frostmere_real_files} take ${note})
  add_test(NAME real_files.after COMMAND bash ${frostmere_real_files} compare ${note})
  set_tests_properties(real_files.before PROPERTIES FIXTURES_SETUP real_files LABELS lint)
  set_tests_properties(real_files.after PROPERTIES FIXTURES_CLEANUP real_files LABELS lint)
endfunction()

# A test added with a bare add_test would run in the player's home: the configure step says so.
function(frostmere_check_own_homes directory)
  get_property(own GLOBAL PROPERTY frostmere_own_home_tests)
  list(APPEND own real_files.before real_files.after)
  set(pending ${directory})
  while(pending)
    list(POP_FRONT pending dir)
    get_property(tests DIRECTORY ${dir} PROPERTY TESTS)
    foreach(test ${tests})
      if(NOT test IN_LIST own)
        message(FATAL_ERROR "test ${test} runs in the player's home: add it with frostmere_add_test")
      endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirectories})
  endwhile()
endfunction()
