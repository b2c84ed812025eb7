# Shared build helpers.

# Warnings as errors for our own code only (GoogleTest keeps its own flags).
function(kestrune_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-cast-function-type)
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
#                   [ENV VAR=value ...] [WRAPPER script] [TIMEOUT s] [DESKTOP])
# One test executable = one ctest entry, run through Wine. LOCKS serialises
# tests that share state of the prefix (registry keys, COM ports). DESKTOP
# marks a test that needs the keyboard focus or shows windows that take it:
# every test of the prefix shares one Wine desktop, so such tests run one at
# a time.
function(kestrune_add_test name)
  cmake_parse_arguments(A "DESKTOP" "WRAPPER;TIMEOUT" "SOURCES;LIBS;DEPENDS;LOCKS;ENV" ${ARGN})
  add_executable(${name} ${A_SOURCES} $<TARGET_OBJECTS:kestrune_shot_hook>)
  target_link_libraries(${name} PRIVATE ${A_LIBS} kestrune_testsupport GTest::gtest_main)
  kestrune_warnings(${name})
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  if(A_WRAPPER)
    add_test(NAME ${name}
             COMMAND ${A_WRAPPER} ${CMAKE_SOURCE_DIR}/scripts/wine-run $<TARGET_FILE:${name}>
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  else()
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
  if(A_DESKTOP)
    list(APPEND A_LOCKS desktop)
  endif()
  if(A_LOCKS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${A_LOCKS}")
  endif()
  if(A_ENV)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${A_ENV}")
  endif()
endfunction()
