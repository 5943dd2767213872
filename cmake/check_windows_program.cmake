# Inspects a Windows program as it will be shipped: its resources (the version record, both
# icon sizes, the manifest) and its imports (only DLLs every Windows has).
#   cmake -DPROGRAM=X.exe -DWINDRES=... -DOBJDUMP=... -DVERSION=1.0.0.9
#         [-DSUBSYSTEM=gui|console] -P check_windows_program.cmake
cmake_minimum_required(VERSION 3.22)
foreach(variable PROGRAM WINDRES OBJDUMP VERSION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "check_windows_program: ${variable} is not set")
  endif()
endforeach()

set(failures "")
# Notes a failure unless the variable named `text` holds `part`.
function(expect_in text part what)
  string(FIND "${${text}}" "${part}" at)
  if(at EQUAL -1)
    list(APPEND failures "${what}")
    set(failures "${failures}" PARENT_SCOPE)
  endif()
endfunction()

execute_process(COMMAND ${WINDRES} -i ${PROGRAM} -O rc
  OUTPUT_VARIABLE resources ERROR_VARIABLE windres_error RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${WINDRES} could not read ${PROGRAM}: ${windres_error}")
endif()
string(REPLACE "." ", " file_version "${VERSION}")
expect_in(resources "FILEVERSION ${file_version}\n" "FILEVERSION ${file_version}")
foreach(value
    "\"FileDescription\", \"Tessaro's QM4100 Log Viewer\""
    "\"ProductName\", \"Quillet\""
    "\"InternalName\", \"Quillet\""
    "\"FileVersion\", \"${VERSION}\"")
  expect_in(resources "VALUE ${value}" "VALUE ${value}")
endforeach()
string(REGEX MATCHALL "[0-9]+ 3 /\\* RT_ICON \\*/" icons "${resources}")
list(LENGTH icons icon_count)
if(NOT icon_count EQUAL 2)
  list(APPEND failures "two icon images (32 x 32 and 16 x 16), found ${icon_count}")
endif()
expect_in(resources "1 24 /* RT_MANIFEST */" "the manifest")

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM}
  OUTPUT_VARIABLE headers ERROR_VARIABLE objdump_error RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}: ${objdump_error}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
set(system_dlls KERNEL32.DLL USER32.DLL GDI32.DLL COMCTL32.DLL COMDLG32.DLL MSVCRT.DLL ADVAPI32.DLL)
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${import}")
  string(TOUPPER "${dll}" dll)
  if(NOT dll IN_LIST system_dlls)
    list(APPEND failures "imports of system DLLs only, but it imports ${dll}")
  endif()
endforeach()
if(SUBSYSTEM STREQUAL "gui")
  expect_in(headers "(Windows GUI)" "the GUI subsystem")
elseif(SUBSYSTEM STREQUAL "console")
  expect_in(headers "(Windows CUI)" "the console subsystem")
endif()

if(failures)
  list(JOIN failures "\n  " listed)
  message(FATAL_ERROR "${PROGRAM} lacks:\n  ${listed}")
endif()
message(STATUS "${PROGRAM}: version record, icons, manifest and imports as expected")
