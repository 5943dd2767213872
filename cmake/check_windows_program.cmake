# Inspects a Windows program as it will be shipped: its resources (the version record with its
# original file name, company and copyright, its icons, the manifest of the same version, run
# as the user who starts it, naming no code page, so that texts stay in the system's ANSI code
# page) and its imports (only DLLs every Windows has); with STRIPPED, that it carries no symbols
# and no debug sections.
#   cmake -DPROGRAM=X.exe -DWINDRES=... -DOBJDUMP=... -DVERSION=1.0.0.9
#         [-DSUBSYSTEM=gui|console] [-DDESCRIPTION=...] [-DINTERNAL_NAME=...] [-DICONS=N]
#         [-DORIGINAL_NAME=...] [-DSTRIPPED=ON] -P check_windows_program.cmake
# DESCRIPTION, INTERNAL_NAME and ICONS default to Quillet.exe's: the viewer's description,
# "Quillet", two icon images (32 x 32 and 16 x 16); ORIGINAL_NAME to INTERNAL_NAME.exe.
cmake_minimum_required(VERSION 3.22)
foreach(variable PROGRAM WINDRES OBJDUMP VERSION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "check_windows_program: ${variable} is not set")
  endif()
endforeach()
if(NOT DEFINED DESCRIPTION)
  set(DESCRIPTION "Tessaro's QM4100 Log Viewer")
endif()
if(NOT DEFINED INTERNAL_NAME)
  set(INTERNAL_NAME "Quillet")
endif()
if(NOT DEFINED ICONS)
  set(ICONS 2)
endif()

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
if(NOT DEFINED ORIGINAL_NAME)
  set(ORIGINAL_NAME "${INTERNAL_NAME}.exe")
endif()
foreach(value
    "\"FileDescription\", \"${DESCRIPTION}\""
    "\"ProductName\", \"Quillet\""
    "\"InternalName\", \"${INTERNAL_NAME}\""
    "\"OriginalFilename\", \"${ORIGINAL_NAME}\""
    "\"CompanyName\", \"The Quillet developers\""
    "\"LegalCopyright\", \"Copyright (c) 2026 The Quillet developers, MIT licence\""
    "\"FileVersion\", \"${VERSION}\"")
  expect_in(resources "VALUE ${value}" "VALUE ${value}")
endforeach()
string(REGEX MATCHALL "[0-9]+ 3 /\\* RT_ICON \\*/" icons "${resources}")
list(LENGTH icons icon_count)
if(NOT icon_count EQUAL ICONS)
  list(APPEND failures "${ICONS} icon images, found ${icon_count}")
endif()
expect_in(resources "1 24 /* RT_MANIFEST */" "the manifest")
# windres writes the manifest as quoted text lines, doubling the quotes of its attributes.
string(FIND "${resources}" "1 24 /* RT_MANIFEST */" manifest_at)
if(NOT manifest_at EQUAL -1)
  string(SUBSTRING "${resources}" ${manifest_at} -1 manifest)
  string(FIND "${manifest}" "\nEND" manifest_end)
  string(SUBSTRING "${manifest}" 0 ${manifest_end} manifest)
  expect_in(manifest "<assemblyIdentity type=\"\"win32\"\"" "the manifest's assembly identity")
  expect_in(manifest "version=\"\"${VERSION}\"\"" "the manifest's version ${VERSION}")
  expect_in(manifest "<requestedExecutionLevel level=\"\"asInvoker\"\""
            "the manifest's requestedExecutionLevel asInvoker")
  string(FIND "${manifest}" "activeCodePage" code_page)
  if(NOT code_page EQUAL -1)
    list(APPEND failures "a manifest that names no code page (it names activeCodePage)")
  endif()
endif()

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM}
  OUTPUT_VARIABLE headers ERROR_VARIABLE objdump_error RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}: ${objdump_error}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
# OLEACC and OLEAUT32 answer screen readers (the chart window's accessible object); every Windows
# has them too.
set(system_dlls KERNEL32.DLL USER32.DLL GDI32.DLL COMCTL32.DLL COMDLG32.DLL SHELL32.DLL MSVCRT.DLL
  ADVAPI32.DLL OLEACC.DLL OLEAUT32.DLL)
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

if(STRIPPED)
  execute_process(COMMAND ${OBJDUMP} -h ${PROGRAM}
    OUTPUT_VARIABLE sections ERROR_VARIABLE objdump_error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}: ${objdump_error}")
  endif()
  if(sections MATCHES "[ \t](\\.debug_[a-z_]+)")
    list(APPEND failures "no debug sections, but it has ${CMAKE_MATCH_1}")
  endif()
  execute_process(COMMAND ${OBJDUMP} -t ${PROGRAM}
    OUTPUT_VARIABLE symbols ERROR_VARIABLE objdump_error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}: ${objdump_error}")
  endif()
  string(FIND "${symbols}" "no symbols" no_symbols)
  if(no_symbols EQUAL -1)
    list(APPEND failures "no symbol table (it has one)")
  endif()
endif()

if(failures)
  list(JOIN failures "\n  " listed)
  message(FATAL_ERROR "${PROGRAM} lacks:\n  ${listed}")
endif()
if(STRIPPED)
  set(stripped ", stripped")
endif()
message(STATUS "${PROGRAM}: version record, icons, manifest and imports as expected${stripped}")
