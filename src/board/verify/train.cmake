# SPDX-License-Identifier: MIT
# Plays every recording in HUNTS with the instrumented VERIFIER, plainly and with every state
# check, so that its counts land in PROFILE.
#   cmake -DVERIFIER=... -DPROFILE=... -DHUNTS=... -P train.cmake
file(REMOVE_RECURSE ${PROFILE})  # an older program's counts would add to these, or not fit
file(GLOB hunts ${HUNTS}/*.rec)
if(NOT hunts)
  message(FATAL_ERROR "no recordings to train the verifier on in ${HUNTS}")
endif()
function(play hunt)
  execute_process(COMMAND ${VERIFIER} ${ARGN} INPUT_FILE ${hunt} OUTPUT_QUIET ERROR_QUIET
                  RESULT_VARIABLE status)
  # 0 accepted, 1 refused (a recording of two games is one): anything else is a fault.
  if(NOT status MATCHES "^[01]$")
    message(FATAL_ERROR "${VERIFIER} ${ARGN} < ${hunt}: ${status}")
  endif()
endfunction()
# Daily hunts are looked for around a fixed day: the day of the build plays no part.
foreach(hunt IN LISTS hunts)
  play(${hunt} --today=2026-01-01)
  play(${hunt} --today=2026-01-01 --checked)
endforeach()
file(WRITE ${PROFILE}/trained.h
     "// Included by every object of the trained verifier: new counts, new objects.\n")
