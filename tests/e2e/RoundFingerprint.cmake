# The round's fingerprint: a seeded bot round, headless, whose trace must hash to the pinned value in
# round-fingerprint.txt. Any change to what the round does, draws into its trace or when, changes it;
# a change that is meant is pinned again by writing the new hash there, with the reason in the commit.
#   cmake -DTAMAGO=<program> -DWORK=<folder> -DPINNED=<round-fingerprint.txt> -P RoundFingerprint.cmake
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${PINNED} lines REGEX "^[^#]")
list(GET lines 0 expected)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
    COMMAND ${TAMAGO} --headless --scene game_main --seed 5 --frames 1500 --bot rounds=1
            --trace ${WORK}/t.jsonl --data-dir ${WORK}/data
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the seeded round did not run (exit ${rc}):\n${err}")
endif()
file(SHA256 ${WORK}/t.jsonl got)
if(NOT got STREQUAL expected)
    message(FATAL_ERROR "the seeded bot round's trace hashes to\n  ${got}\nnot the pinned\n  ${expected}\n"
                        "(${PINNED}); the trace is ${WORK}/t.jsonl")
endif()
message(STATUS "round fingerprint ${got}")
