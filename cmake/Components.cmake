# Helpers shared by every component.

# One precompiled header for every test program: GoogleTest, the process
# driver, scratch folders and the standard headers tests use most. Test
# programs reuse it, so each test source skips parsing them. Test sources are
# compiled without optimisation, which takes a sixth off the whole build's CPU
# time against -O1; the code they test keeps its own level in the component's
# libraries, and a test program whose own code computes much takes -O1
# (component_tests OPTIMIZED). g++ 12 reports false out-of-bounds copies
# inside std::string concatenation (in its own headers), which tests use a lot.
set(TEST_WARNING_OPTIONS -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
set(TEST_COMPILE_OPTIONS -O0 ${TEST_WARNING_OPTIONS})
set(TEST_PCH_HEADERS
  <gtest/gtest.h>
  <gmock/gmock.h>
  <testing/engine_process.h>
  <testing/scratch_dir.h>
  <algorithm> <array> <atomic> <chrono> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <fstream> <functional> <map> <memory> <optional> <random> <set>
  <sstream> <string> <thread> <vector>)
set(TEST_UNITY_BATCH 8 CACHE STRING "Test sources per unity batch (0: one batch per test program)")
if(BUILD_TESTING)
  add_library(test_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/test_pch.cpp)
  target_compile_options(test_pch PRIVATE ${TEST_COMPILE_OPTIONS})
  target_link_libraries(test_pch PRIVATE GTest::gtest GTest::gmock)
  target_include_directories(test_pch PRIVATE ${CMAKE_SOURCE_DIR}/testing/include)
  target_precompile_headers(test_pch PRIVATE ${TEST_PCH_HEADERS})
endif()

# component_tests(<target> [OWN_PCH] [THREADS <gtest filter> <processors>]...):
# registers a GoogleTest program with CTest. It gets the shared precompiled
# header, GoogleTest and the test driver (process driver, scratch folders).
# OWN_PCH: the same header compiled for this target alone, for one built with
# other code-generation settings (a Qt program's position-independent code).
# OPTIMIZED: the test sources at -O1 (with a header of their own), for a test
# program whose own code does much of the work (tables walked in the tests).
# THREADS: the tests the filter names (gtest syntax without "-", "Suite.*:Suite.Name")
# run that many threads at once; CTest reserves as many processors for each (a
# test belongs to the first group that names it), and scripts/run-tests-whole
# gives the whole program the largest count.
function(component_tests target)
  cmake_parse_arguments(ARG "OWN_PCH;OPTIMIZED" "" "THREADS" ${ARGN})
  target_link_libraries(${target} PRIVATE engine_test_driver GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  if(ARG_OPTIMIZED)
    target_compile_options(${target} PRIVATE -O1 ${TEST_WARNING_OPTIONS})
    set(ARG_OWN_PCH TRUE)
  else()
    target_compile_options(${target} PRIVATE ${TEST_COMPILE_OPTIONS})
  endif()
  # Test sources compiled in batches: one parse of the shared headers and one
  # copy of the templates they instantiate per batch instead of per source. A
  # source whose file-local names clash with another's is marked
  # SKIP_UNITY_BUILD_INCLUSION in its component; -DTEST_UNITY_BATCH=0 (one
  # batch per program) shows every such clash at once.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TEST_UNITY_BATCH})
  if(ARG_OWN_PCH)
    target_precompile_headers(${target} PRIVATE ${TEST_PCH_HEADERS})
  else()
    target_precompile_headers(${target} REUSE_FROM test_pch)
  endif()
  set(threaded "")
  set(most 1)
  while(ARG_THREADS)
    list(POP_FRONT ARG_THREADS filter processors)
    set(own "${filter}")
    if(threaded)
      list(JOIN threaded ":" earlier)
      string(APPEND own "-${earlier}") # a test belongs to its first group
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "${own}"
                         PROPERTIES TIMEOUT 600 PROCESSORS ${processors})
    list(APPEND threaded ${filter})
    if(processors GREATER most)
      set(most ${processors})
    endif()
  endwhile()
  if(threaded)
    list(JOIN threaded ":" filters)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${filters}" PROPERTIES TIMEOUT 600)
    set_property(GLOBAL APPEND PROPERTY THREADED_TEST_PROGRAMS "${target} ${most}")
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
  endif()
endfunction()

# tests_use_programs(<test target> <program>...): the test program depends on the
# listed programs and finds each one through testing::programPath("<program>").
# The dependency is on the link step: the test sources compile while the
# programs are still being built.
function(tests_use_programs target)
  foreach(program IN LISTS ARGN)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${program}>)
  endforeach()
endfunction()

# solved_tables_cache(<var> <name>): the default cache folder of tables solved
# at build time, <XDG_CACHE_HOME or ~/.cache>/chess-engines/<name>; empty when
# neither is known.
function(solved_tables_cache var name)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(${var} "$ENV{XDG_CACHE_HOME}/chess-engines/${name}" PARENT_SCOPE)
  elseif(DEFINED ENV{HOME})
    set(${var} "$ENV{HOME}/.cache/chess-engines/${name}" PARENT_SCOPE)
  else()
    set(${var} "" PARENT_SCOPE)
  endif()
endfunction()

# embed_resource(<target> FILE <path> SYMBOL <name>): links the bytes of <path>
# into <target>. Code declares them through platform/resource.h:
#   PLATFORM_RESOURCE(<name>)  ->  platform::Resource <name>()
function(embed_resource target)
  cmake_parse_arguments(ARG "" "FILE;SYMBOL" "" ${ARGN})
  if(NOT ARG_FILE OR NOT ARG_SYMBOL)
    message(FATAL_ERROR "embed_resource needs FILE and SYMBOL")
  endif()
  get_filename_component(path "${ARG_FILE}" ABSOLUTE)
  set(src "${CMAKE_CURRENT_BINARY_DIR}/resource_${ARG_SYMBOL}.cpp")
  file(CONFIGURE OUTPUT "${src}" @ONLY CONTENT
"// Generated: the bytes of @path@.
__asm__(
    \".pushsection .rodata\\n\"
    \".global resource_@ARG_SYMBOL@_begin\\n\"
    \".global resource_@ARG_SYMBOL@_end\\n\"
    \".balign 16\\n\"
    \"resource_@ARG_SYMBOL@_begin:\\n\"
    \".incbin \\\"@path@\\\"\\n\"
    \"resource_@ARG_SYMBOL@_end:\\n\"
    \".byte 0\\n\"
    \".popsection\\n\");
")
  set_source_files_properties("${src}" PROPERTIES OBJECT_DEPENDS "${path}")
  target_sources(${target} PRIVATE "${src}")
endfunction()

# register_program(<target> "<protocols>" [XBOARD_OPTIONS <option>...] [CHESS960 "<protocols>"]
#                  [RUN_FILES <file>...]):
# lists a deliverable for `make run` and for the XBoard smoke test
# (add_xboard_games). XBOARD_OPTIONS are added to XBoard's command line for the
# program's smoke games, after the common ones, e.g. a short clock for an
# engine that knows no depth limit ("sd"). CHESS960 names the protocols over
# which the program plays Chess960 ("UCI_Chess960", "variant fischerandom"):
# they get the Chess960 check (add_bad_positions_tests). RUN_FILES are files
# the build puts in the programs' folder that the program reads from its
# working folder: `make run` links each one into the run folder.
function(register_program target protocols)
  cmake_parse_arguments(ARG "" "CHESS960" "XBOARD_OPTIONS;RUN_FILES" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY REGISTERED_PROGRAMS "${target}\t${protocols}")
  set_property(GLOBAL PROPERTY XBOARD_OPTIONS_${target} ${ARG_XBOARD_OPTIONS})
  string(REPLACE ", " ";" chess960 "${ARG_CHESS960}")
  set_property(GLOBAL PROPERTY CHESS960_PROTOCOLS_${target} ${chess960})
  set_property(GLOBAL PROPERTY RUN_FILES_${target} ${ARG_RUN_FILES})
endfunction()

# register_tool(<target>): lists a command-line program (a benchmark, a book
# maker, a counter) for `make run` only; no protocol check or smoke game
# takes it.
function(register_tool target)
  set_property(GLOBAL APPEND PROPERTY REGISTERED_TOOLS "${target}")
endfunction()

# Writes the lines of a global list property to a file of the build tree.
function(write_property_lines property file)
  get_property(lines GLOBAL PROPERTY ${property})
  set(text "")
  foreach(line IN LISTS lines)
    string(APPEND text "${line}\n")
  endforeach()
  file(WRITE "${CMAKE_BINARY_DIR}/${file}" "${text}")
endfunction()

# Writes build/programs.txt (name TAB protocols TAB files to link into the run
# folder; the registered programs, then the tools as "command line"), read by
# scripts/run-program, build/benches.txt (scripts/bench) and
# build/threaded_tests.txt (test program and processors, scripts/run-tests-whole).
function(write_program_list)
  get_property(programs GLOBAL PROPERTY REGISTERED_PROGRAMS)
  get_property(tools GLOBAL PROPERTY REGISTERED_TOOLS)
  set(text "")
  foreach(entry IN LISTS programs)
    read_program_entry("${entry}" name protocols)
    get_property(files GLOBAL PROPERTY RUN_FILES_${name})
    list(JOIN files " " files)
    string(APPEND text "${entry}\t${files}\n")
  endforeach()
  foreach(name IN LISTS tools)
    string(APPEND text "${name}\tcommand line\t\n")
  endforeach()
  file(WRITE "${CMAKE_BINARY_DIR}/programs.txt" "${text}")
  write_property_lines(REGISTERED_BENCHES benches.txt)
  write_property_lines(THREADED_TEST_PROGRAMS threaded_tests.txt)
endfunction()

# register_bench(<target> [args...]): `make bench` also runs this program with
# these arguments (programs named *_bench are run without arguments anyway).
function(register_bench target)
  string(REPLACE ";" " " args "${ARGN}")
  set_property(GLOBAL APPEND PROPERTY REGISTERED_BENCHES "${target} ${args}")
endfunction()

# protocol_stress_test(<program> UCI|XBOARD [STRICT_INPUT] [ARGS <word>...] [PENDING <why>]):
# CTest runs the seeded protocol stress (testing/) against the program over
# that protocol; STRESS_SEED and STRESS_BURSTS pick another seed and length.
# STRICT_INPUT: the program's answer to a search word without its value is to
# exit, or it reads a command's words across lines, so it gets valued words
# (and legal boards).
# PENDING: registered but disabled until the fault named in <why> is mended.
function(protocol_stress_test program protocol)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "STRICT_INPUT" "PENDING" "ARGS" ${ARGN})
  string(TOLOWER "${protocol}" name)
  set(command $<TARGET_FILE:protocol_stress> --protocol ${name})
  if(ARG_STRICT_INPUT)
    list(APPEND command --strict-input)
  endif()
  foreach(word IN LISTS ARG_ARGS)
    list(APPEND command --arg ${word})
  endforeach()
  add_test(NAME stress.${program}.${name} COMMAND ${command} $<TARGET_FILE:${program}>)
  set_tests_properties(stress.${program}.${name} PROPERTIES TIMEOUT 600)
  if(ARG_PENDING)
    set_tests_properties(stress.${program}.${name} PROPERTIES DISABLED TRUE)
  endif()
endfunction()

# read_program_entry(<entry> <name var> <protocols var>): the program name and
# the list of protocols of one REGISTERED_PROGRAMS entry.
function(read_program_entry entry name_var protocols_var)
  string(REPLACE "\t" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 protocols)
  string(REPLACE ", " ";" protocols "${protocols}")
  set(${name_var} "${name}" PARENT_SCOPE)
  set(${protocols_var} "${protocols}" PARENT_SCOPE)
endfunction()

# add_xboard_games(): the smoke test of every registered program in XBoard
# (label "gui"): for each protocol it speaks, "XBoard" natively and "UCI"
# through XBoard's UCI adapter, one game against itself (testing/gui/xboard-game).
# Call it after all components are added.
function(add_xboard_games)
  if(NOT BUILD_TESTING)
    return()
  endif()
  get_property(programs GLOBAL PROPERTY REGISTERED_PROGRAMS)
  foreach(entry IN LISTS programs)
    read_program_entry("${entry}" name protocols)
    foreach(protocol IN ITEMS XBoard UCI)
      if(protocol IN_LIST protocols)
        string(TOLOWER ${protocol} mode)
        get_property(options GLOBAL PROPERTY XBOARD_OPTIONS_${name})
        add_test(NAME gui.${name}.${mode}
                 COMMAND ${CMAKE_SOURCE_DIR}/testing/gui/xboard-game ${mode} $<TARGET_FILE:${name}> ${options})
        set_tests_properties(gui.${name}.${mode} PROPERTIES LABELS gui TIMEOUT 150)
      endif()
    endforeach()
  endforeach()
  # The game's clock bounds it: an engine that runs over a one-second clock
  # loses on time at its first move, and the game fails so.
  add_test(NAME gui.flag-falls
           COMMAND ${CMAKE_SOURCE_DIR}/testing/gui/xboard-game xboard ${CMAKE_SOURCE_DIR}/testing/gui/slow-engine
                   -tc 0:01 -inc 0)
  set_tests_properties(gui.flag-falls PROPERTIES LABELS gui TIMEOUT 150
                       PASS_REGULAR_EXPRESSION "FAILED: White lost on time at move 1")
endfunction()

# program_protocols(<names var> <modes var>): two lists of the same length,
# a registered program and one of the two protocols it speaks ("uci" or
# "xboard") at each place; for foreach(name mode IN ZIP_LISTS ...).
function(program_protocols names_var modes_var)
  set(names)
  set(modes)
  get_property(programs GLOBAL PROPERTY REGISTERED_PROGRAMS)
  foreach(entry IN LISTS programs)
    read_program_entry("${entry}" name protocols)
    foreach(protocol IN ITEMS UCI XBoard)
      if(protocol IN_LIST protocols)
        string(TOLOWER ${protocol} mode)
        list(APPEND names ${name})
        list(APPEND modes ${mode})
      endif()
    endforeach()
  endforeach()
  set(${names_var} "${names}" PARENT_SCOPE)
  set(${modes_var} "${modes}" PARENT_SCOPE)
endfunction()

# add_bad_positions_tests(): for every registered program, the CTest tests
# bad_positions.<program>.uci and bad_positions.<program>.xboard, one for each
# protocol it speaks: the positions it cannot take (testing/bad_positions.h);
# and chess960.<program>.<protocol> for each protocol over which it plays
# Chess960 (register_program's CHESS960): Chess960 positions, castling and all.
# A refused position is answered and the engine plays on; an exit fails. The
# words a program starts with go in BAD_POSITIONS_ARGS_<program>. Call it after
# all components are added.
function(add_bad_positions_tests)
  if(NOT BUILD_TESTING OR NOT TARGET bad_positions)
    return()
  endif()
  program_protocols(names modes)
  foreach(name mode IN ZIP_LISTS names modes)
    set(command $<TARGET_FILE:bad_positions>)
    if(mode STREQUAL "xboard")
      list(APPEND command --xboard)
    endif()
    get_property(words GLOBAL PROPERTY BAD_POSITIONS_ARGS_${name})
    foreach(word IN LISTS words)
      list(APPEND command --arg ${word})
    endforeach()
    add_test(NAME bad_positions.${name}.${mode} COMMAND ${command} $<TARGET_FILE:${name}>)
    set_tests_properties(bad_positions.${name}.${mode} PROPERTIES TIMEOUT 600)
    get_property(chess960 GLOBAL PROPERTY CHESS960_PROTOCOLS_${name})
    string(TOLOWER "${chess960}" chess960)
    if(mode IN_LIST chess960)
      set(command $<TARGET_FILE:bad_positions> --chess960)
      if(mode STREQUAL "xboard")
        list(APPEND command --xboard)
      endif()
      foreach(word IN LISTS words)
        list(APPEND command --arg ${word})
      endforeach()
      add_test(NAME chess960.${name}.${mode} COMMAND ${command} $<TARGET_FILE:${name}>)
      set_tests_properties(chess960.${name}.${mode} PROPERTIES TIMEOUT 600)
    endif()
  endforeach()
endfunction()

# add_closed_output_tests(): for every registered program, the CTest tests
# closed_output.<program>.uci and closed_output.<program>.xboard, one for each
# protocol it speaks: with its output closed in the middle of a search and its
# input left open, it ends by itself (testing/src/closed_output_main.cpp).
# Call it after all components are added.
function(add_closed_output_tests)
  if(NOT BUILD_TESTING OR NOT TARGET closed_output)
    return()
  endif()
  program_protocols(names modes)
  foreach(name mode IN ZIP_LISTS names modes)
    set(command $<TARGET_FILE:closed_output>)
    if(mode STREQUAL "xboard")
      list(APPEND command --xboard)
    endif()
    add_test(NAME closed_output.${name}.${mode} COMMAND ${command} $<TARGET_FILE:${name}>)
    set_tests_properties(closed_output.${name}.${mode} PROPERTIES TIMEOUT 120)
  endforeach()
endfunction()

# add_fixed_time_tests(): for every registered program that speaks XBoard, the
# CTest test fixed_time.<program>.xboard: "st 1" holds through "force", a reply
# and the next "go" (testing/fixed_time.h), and fixed_time.<program>.xboard.ponder-hit:
# after ponder hits in a row on "hard" and "st 1" each move comes in its time.
# A program whose XBoard side has no "st" is left out of both with the reason
# in FIXED_TIME_LEFT_OUT_<program> (testing/CMakeLists.txt). Every XBoard
# program gets fixed_time.<program>.xboard.ponder-hit-level (the same on
# "level 40 1 0" with "time" and "otim"), every UCI program
# fixed_time.<program>.uci.ponder-hit ("go ponder" and "ponderhit"). Call it
# after all components are added.
function(add_fixed_time_tests)
  if(NOT BUILD_TESTING OR NOT TARGET fixed_time)
    return()
  endif()
  program_protocols(names modes)
  foreach(name mode IN ZIP_LISTS names modes)
    if(mode STREQUAL "uci")
      add_test(NAME fixed_time.${name}.uci.ponder-hit
               COMMAND $<TARGET_FILE:fixed_time> --check ponder-hit-uci $<TARGET_FILE:${name}>)
      set_tests_properties(fixed_time.${name}.uci.ponder-hit PROPERTIES TIMEOUT 300)
      continue()
    endif()
    add_test(NAME fixed_time.${name}.xboard.ponder-hit-level
             COMMAND $<TARGET_FILE:fixed_time> --check ponder-hit-level $<TARGET_FILE:${name}>)
    set_tests_properties(fixed_time.${name}.xboard.ponder-hit-level PROPERTIES TIMEOUT 300)
    get_property(left_out GLOBAL PROPERTY FIXED_TIME_LEFT_OUT_${name})
    if(NOT "${left_out}" STREQUAL "")
      continue()
    endif()
    add_test(NAME fixed_time.${name}.xboard COMMAND $<TARGET_FILE:fixed_time> $<TARGET_FILE:${name}>)
    set_tests_properties(fixed_time.${name}.xboard PROPERTIES TIMEOUT 300)
    add_test(NAME fixed_time.${name}.xboard.ponder-hit
             COMMAND $<TARGET_FILE:fixed_time> --check ponder-hit $<TARGET_FILE:${name}>)
    set_tests_properties(fixed_time.${name}.xboard.ponder-hit PROPERTIES TIMEOUT 300)
  endforeach()
endfunction()

# xboard_clock_gaps(<program> <var>): "--without st" and "--without sd" for
# the XBoard commands the program lacks, as FIXED_TIME_LEFT_OUT_<program> and
# XBOARD_FLOWS_NO_SD_<program> name them (testing/CMakeLists.txt).
function(xboard_clock_gaps name var)
  set(gaps)
  get_property(no_st GLOBAL PROPERTY FIXED_TIME_LEFT_OUT_${name})
  get_property(no_sd GLOBAL PROPERTY XBOARD_FLOWS_NO_SD_${name})
  if(NOT "${no_st}" STREQUAL "")
    list(APPEND gaps --without st)
  endif()
  if(NOT "${no_sd}" STREQUAL "")
    list(APPEND gaps --without sd)
  endif()
  set(${var} "${gaps}" PARENT_SCOPE)
endfunction()

# add_xboard_flows_tests(): for every registered program that speaks XBoard,
# one CTest test xboard_flows.<program>.<flow> per flow (testing/xboard_flows.h);
# a flow the engine's features rule out is skipped by the check (exit code 77).
# The long game is tried around the program's game record in plies
# (XBOARD_FLOWS_RECORD_<program>); variants-feature wants the variants the
# program plays: "fischerandom" where its CHESS960 protocols include XBoard,
# and those in XBOARD_VARIANTS_<program>; the board flows use "st" and "sd" unless
# FIXED_TIME_LEFT_OUT_<program> or XBOARD_FLOWS_NO_SD_<program> names the
# program's lack of them; flows its XBoard side cannot take are left
# out, with the reason, in XBOARD_FLOWS_LEFT_OUT_<program> as "<flow>: <why>"
# entries (testing/CMakeLists.txt). Call it after all components are added.
function(add_xboard_flows_tests)
  if(NOT BUILD_TESTING OR NOT TARGET xboard_flows)
    return()
  endif()
  set(flows analysis-follows remove undo new-during-search force-during-search new-during-ponder
    force-during-ponder go-during-ponder ponder-hit long-game analyze-after-result remove-after-colors
    go-on-finished-board go-after-result move-now-with-go no-false-draw-claim fifty-move-claim
    analysis-switches board-during-search analyze-feature variants-feature board-keeps-time)
  program_protocols(names modes)
  foreach(name mode IN ZIP_LISTS names modes)
    if(NOT mode STREQUAL "xboard")
      continue()
    endif()
    get_property(left_out GLOBAL PROPERTY XBOARD_FLOWS_LEFT_OUT_${name})
    get_property(records GLOBAL PROPERTY XBOARD_FLOWS_RECORD_${name})
    foreach(flow IN LISTS flows)
      set(out FALSE)
      foreach(entry IN LISTS left_out)
        if(entry MATCHES "^${flow}:")
          set(out TRUE)
        endif()
      endforeach()
      if(out)
        continue()
      endif()
      set(command $<TARGET_FILE:xboard_flows> --flow ${flow})
      if(flow STREQUAL "long-game")
        foreach(record IN LISTS records)
          list(APPEND command --record ${record})
        endforeach()
      endif()
      if(flow STREQUAL "variants-feature")
        get_property(chess960 GLOBAL PROPERTY CHESS960_PROTOCOLS_${name})
        string(TOLOWER "${chess960}" chess960)
        if("xboard" IN_LIST chess960)
          list(APPEND command --chess960)
        endif()
        get_property(variants GLOBAL PROPERTY XBOARD_VARIANTS_${name})
        foreach(variant IN LISTS variants)
          list(APPEND command --variant ${variant})
        endforeach()
      endif()
      if(flow MATCHES "^board-")
        xboard_clock_gaps(${name} gaps)
        list(APPEND command ${gaps})
      endif()
      add_test(NAME xboard_flows.${name}.${flow} COMMAND ${command} $<TARGET_FILE:${name}>)
      set_tests_properties(xboard_flows.${name}.${flow} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
    endforeach()
  endforeach()
endfunction()

# add_uci_flows_tests(): for every registered program that speaks UCI, one
# CTest test uci_flows.<program>.<flow> per flow (testing/uci_flows.h): ponder
# and infinite searches of a board without legal moves wait for "stop" or
# "ponderhit", a plain "go" there answers unasked; "go infinite" and "stop"
# in one write, and searches written ahead, get one legal "bestmove" each, in
# order; "go" again without
# "position" searches the position set last; option names and check values
# match in any case; lines shown again after a MultiPV change are lines the
# search printed, with their own scores; a forced mate is "score mate N", and
# every mate score is proved by the rules module's solver; a refused position is
# answered "bestmove 0000" and the engine plays on. A flow the engine's
# options rule out is skipped (exit code 77). Call it after all components
# are added.
function(add_uci_flows_tests)
  if(NOT BUILD_TESTING OR NOT TARGET uci_flows)
    return()
  endif()
  program_protocols(names modes)
  foreach(name mode IN ZIP_LISTS names modes)
    if(NOT mode STREQUAL "uci")
      continue()
    endif()
    foreach(flow IN ITEMS ponder-stop ponder-ponderhit infinite-stop plain-go go-again go-again-isready
                          go-again-stop go-again-setoption option-case check-value-case multipv-change mate-score
                          refused-position
                          infinite-stop-at-once pipelined-go pipelined-go-running mate-proof)
      add_test(NAME uci_flows.${name}.${flow} COMMAND $<TARGET_FILE:uci_flows> --flow ${flow} $<TARGET_FILE:${name}>)
      set_tests_properties(uci_flows.${name}.${flow} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
    endforeach()
  endforeach()
endfunction()

# add_last_line_tests(): for every registered program, the CTest tests
# last_line.<program>.uci and last_line.<program>.xboard, one for each
# protocol it speaks (testing/last_line.h): the move played is the first move
# of the last line printed for its search. Over XBoard the searches with "st"
# or "sd" are left out where FIXED_TIME_LEFT_OUT_<program> or
# XBOARD_FLOWS_NO_SD_<program> names the program's lack of them. Call it
# after all components are added.
function(add_last_line_tests)
  if(NOT BUILD_TESTING OR NOT TARGET last_line)
    return()
  endif()
  program_protocols(names modes)
  foreach(name mode IN ZIP_LISTS names modes)
    set(command $<TARGET_FILE:last_line>)
    if(mode STREQUAL "xboard")
      list(APPEND command --xboard)
      xboard_clock_gaps(${name} gaps)
      list(APPEND command ${gaps})
    endif()
    add_test(NAME last_line.${name}.${mode} COMMAND ${command} $<TARGET_FILE:${name}>)
    set_tests_properties(last_line.${name}.${mode} PROPERTIES TIMEOUT 300)
  endforeach()
endfunction()

# add_start_checks_tests(): for every registered program, the CTest tests
# start.<program>.<protocol>.uptime and start.<program>.<protocol>.empty-argument,
# one pair for each protocol it speaks (testing/start_checks.h): a search
# that shows its thinking before a legal move on a machine up for 30 s and
# for two hours, with and without a clock; a start with one empty argument
# as without it. Where time namespaces are not available the uptime test is
# skipped (exit code 77). Every UCI program also gets start.<program>.uci.scid-start:
# "setoption", "stop" and "isready" before "uci" bring a first line, then
# "uci", "isready" and a game, with the words an interface starts it with for
# UCI (START_UCI_ARGS_<program>, testing/CMakeLists.txt). Call it after all
# components are added.
function(add_start_checks_tests)
  if(NOT BUILD_TESTING OR NOT TARGET start_checks)
    return()
  endif()
  program_protocols(names modes)
  foreach(name mode IN ZIP_LISTS names modes)
    foreach(check IN ITEMS uptime empty-argument)
      set(command $<TARGET_FILE:start_checks> --check ${check})
      if(mode STREQUAL "xboard")
        list(APPEND command --xboard)
      endif()
      add_test(NAME start.${name}.${mode}.${check} COMMAND ${command} $<TARGET_FILE:${name}>)
      set_tests_properties(start.${name}.${mode}.${check} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
    endforeach()
    if(mode STREQUAL "uci")
      set(command $<TARGET_FILE:start_checks> --check scid-start)
      get_property(words GLOBAL PROPERTY START_UCI_ARGS_${name})
      foreach(word IN LISTS words)
        list(APPEND command --arg ${word})
      endforeach()
      add_test(NAME start.${name}.uci.scid-start COMMAND ${command} $<TARGET_FILE:${name}>)
      set_tests_properties(start.${name}.uci.scid-start PROPERTIES TIMEOUT 300)
    endif()
  endforeach()
endfunction()

# hardware_bit_count(<target>): the target's sources count bits with the
# processor's population-count instruction (every x86-64 processor the engines
# run on has it; without the flag std::popcount is a library call).
function(hardware_bit_count target)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64")
    target_compile_options(${target} PRIVATE -mpopcnt)
  endif()
endfunction()
