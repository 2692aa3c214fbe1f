# Runs `Talox FOLDER --verify-game` and expects status 0 and every report
# line of a passing run, in order.
execute_process(COMMAND ${TALOX} ${FOLDER} --verify-game RESULT_VARIABLE status OUTPUT_VARIABLE output)
message("${output}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "--verify-game ended with status ${status}")
endif()
set(lines
    "Path search: passed\n"
    "Demo replay: [0-9]+ of [0-9]+ steps exact, [0-9]+ within 0.5 px, free run follows the recording for [0-9]+ steps, [1-9][0-9]* of [0-9]+ pickups collected\n"
    "Combat: [0-9]+ levels, [^\n]*\n"
    "Patrols: [0-9]+ of [0-9]+ patrolling cops moved on[^\n]*\n"
    "Gates and lifts: [0-9]+ of [0-9]+ sensing gates closed[^\n]*\n"
    "Sessions: [0-9]+ levels [^\n]*\n"
    "Scores: passed\n"
    "Bound keys page: passed\n"
    "Inventory and help: inventory and help rows as the original's, 25 help rows with the default keys\n"
    "Frame loop: passed, terrain collision: passed, player movement: passed\n")
string(JOIN "" expected ${lines})
if(NOT output MATCHES "${expected}")
  message(FATAL_ERROR "--verify-game did not print the report lines of a passing run")
endif()
