# quillet_add_gtest(TARGET [gtest_discover_tests options...])
#
# Natively, every test case becomes a CTest test of its own. Cross-built for Windows, the whole
# executable is one CTest test run under the emulator: starting wine once per case is slow and
# less reliable. Wine runs quietly, in a prefix of the build's own that a setup test makes anew.
# Without an emulator (the i686 build) the tests are built but not registered: nothing here
# can run them.
function(quillet_add_gtest target)
  if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    return()
  elseif(CMAKE_CROSSCOMPILING)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
      FIXTURES_REQUIRED wine_prefix
      TIMEOUT 600
      ENVIRONMENT "${QUILLET_WINE_ENVIRONMENT}")
  else()
    gtest_discover_tests(${target} ${ARGN})
  endif()
endfunction()

if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  # No Mono or Gecko installer may be offered: console programs need neither.
  set(QUILLET_WINE_ENVIRONMENT
    "WINEPREFIX=${PROJECT_BINARY_DIR}/wine-prefix;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")
  add_test(NAME wine_prefix
    COMMAND ${CMAKE_COMMAND} -DPREFIX=${PROJECT_BINARY_DIR}/wine-prefix
            -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}
            -P ${CMAKE_CURRENT_LIST_DIR}/fresh_wine_prefix.cmake)
  set_tests_properties(wine_prefix PROPERTIES
    FIXTURES_SETUP wine_prefix
    ENVIRONMENT "${QUILLET_WINE_ENVIRONMENT}")
endif()

# The cross prefix's GoogleTest must come from this compiler: tools/install-windows-deps.sh
# writes what built the prefix into its key and builds it anew when that changes.
if(CMAKE_CROSSCOMPILING AND DEFINED QUILLET_CROSS_PREFIX)
  set(prefix_key ${QUILLET_CROSS_PREFIX}/quillet-prefix-key)
  if(NOT EXISTS ${prefix_key})
    message(FATAL_ERROR "${QUILLET_CROSS_PREFIX} has no key saying what built it: "
      "run tools/install-windows-deps.sh, which builds it anew")
  endif()
  file(STRINGS ${prefix_key} built_by REGEX "^compiler [^ ]+-posix ")
  string(REPLACE "compiler " "" built_by "${built_by}")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} --version OUTPUT_VARIABLE compiler_version)
  string(REGEX REPLACE "\n.*" "" compiler_version "${compiler_version}")
  if(NOT built_by STREQUAL compiler_version)
    message(FATAL_ERROR "${QUILLET_CROSS_PREFIX} was built by '${built_by}', not by "
      "'${compiler_version}': run tools/install-windows-deps.sh, which builds it anew")
  endif()
endif()
