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
