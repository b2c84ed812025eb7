# Shared build helpers.

# Warnings as errors for our own code only (GoogleTest keeps its own flags).
function(kestrune_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-cast-function-type)
endfunction()

# Code that only the tests run (test sources, their support, GoogleTest, the
# fakes): a light optimiser and no debug information. At -O2 -g the test
# sources took most of the build's compiler time; what ships keeps -O2 -g.
function(kestrune_test_code target)
  target_compile_options(${target} PRIVATE -Og -g0)
endfunction()

# kestrune_add_dll(<name> DEF <file.def> SOURCES ... [LIBS ...])
# A DLL exporting exactly what its .def file lists; decorated names in the .def
# are literal export names (no --kill-at).
function(kestrune_add_dll name)
  cmake_parse_arguments(A "" "DEF" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES} ${A_DEF})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # An undecorated .def name binds to its stdcall symbol (_Name@N) on i686;
    # the same .def then serves the x86_64 build, which has no decoration.
    target_link_options(${name} PRIVATE -Wl,--enable-stdcall-fixup)
  endif()
  kestrune_warnings(${name})
endfunction()

# kestrune_add_test(<name> SOURCES ... [LIBS ...] [DEPENDS targets...] [LOCKS res...]
#                   [ENV VAR=value ...] [WRAPPER script] [TIMEOUT s] [DESKTOP]
#                   [OWN_DESKTOP [SHARDS n]])
# One test executable = one ctest entry, run through Wine. LOCKS serialises
# tests that share state of the prefix (registry keys, COM ports). DESKTOP
# marks a test that needs the keyboard focus or shows windows that take it:
# every test of the shared prefix shares one Wine desktop, so such tests run
# one at a time. OWN_DESKTOP instead runs the test on a display and in a copy
# of the prefix of its own (scripts/own-desktop), in parallel with the rest and
# without locks; SHARDS splits its cases over n such entries (<name>_1..n,
# GoogleTest's sharding), each on its own desktop.
function(kestrune_add_test name)
  cmake_parse_arguments(A "DESKTOP;OWN_DESKTOP" "WRAPPER;TIMEOUT;SHARDS" "SOURCES;LIBS;DEPENDS;LOCKS;ENV" ${ARGN})
  add_executable(${name} ${A_SOURCES} $<TARGET_OBJECTS:kestrune_shot_hook>
                 $<TARGET_OBJECTS:kestrune_thread_start_wait>)
  target_link_libraries(${name} PRIVATE ${A_LIBS} kestrune_testsupport GTest::gtest_main)
  kestrune_warnings(${name})
  kestrune_test_code(${name})
  # The headers nearly every test includes, parsed once for all of them
  # (tests/common/TestPch.h).
  target_precompile_headers(${name} REUSE_FROM kestrune_testsupport)
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  set(command)
  if(A_OWN_DESKTOP)
    list(APPEND command ${CMAKE_SOURCE_DIR}/scripts/own-desktop)
  endif()
  if(A_WRAPPER)
    list(APPEND command ${A_WRAPPER})
  endif()
  if(command)
    list(APPEND command ${CMAKE_SOURCE_DIR}/scripts/wine-run)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  if(A_DESKTOP)
    list(APPEND A_LOCKS desktop)
  endif()
  set(entries ${name})
  set(shards 1)
  if(A_OWN_DESKTOP AND A_SHARDS)
    set(shards ${A_SHARDS})
    set(entries)
    foreach(i RANGE 1 ${shards})
      list(APPEND entries ${name}_${i})
    endforeach()
  endif()
  set(index 0)
  foreach(entry IN LISTS entries)
    if(command)
      add_test(NAME ${entry} COMMAND ${command} $<TARGET_FILE:${name}>
               WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    else()
      # The target's name: ctest runs it through the cross-compiling emulator.
      add_test(NAME ${entry} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    endif()
    set_tests_properties(${entry} PROPERTIES TIMEOUT ${A_TIMEOUT})
    if(A_OWN_DESKTOP)
      # The long ones: started first, beside everything else. They mostly
      # wait (timers, the simulator's answers, their own Xvfb): scripts/test
      # runs twice as many jobs as cores and gives them one job each, every
      # other entry two.
      set_tests_properties(${entry} PROPERTIES COST 100)
    elseif(A_DESKTOP)
      # One at a time on the shared desktop, the run's longest chain: it
      # starts first and its entries follow each other without a gap.
      set_tests_properties(${entry} PROPERTIES COST 200 PROCESSORS 2)
    else()
      set_tests_properties(${entry} PROPERTIES PROCESSORS 2)
    endif()
    # A test on its own desktop shares no state with the others.
    if(A_LOCKS AND NOT A_OWN_DESKTOP)
      set_tests_properties(${entry} PROPERTIES RESOURCE_LOCK "${A_LOCKS}")
    endif()
    set(env ${A_ENV})
    if(shards GREATER 1)
      list(APPEND env GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index})
    endif()
    if(env)
      set_tests_properties(${entry} PROPERTIES ENVIRONMENT "${env}")
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()
