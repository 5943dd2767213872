# Shared by the MinGW-w64 toolchain files: Debian's cross compilers with POSIX threads (the
# standard library's threads need them), and the cross prefix that
# tools/install-windows-deps.sh builds. Set QUILLET_MINGW_TRIPLE before including this file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${QUILLET_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLET_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLET_MINGW_TRIPLE}-windres)

# The prefix holds GoogleTest built for Windows and the header-only libraries; the build host's
# /usr/include is never searched, since its headers are the build host's.
if(DEFINED ENV{QUILLET_CROSS_ROOT})
  set(QUILLET_CROSS_PREFIX $ENV{QUILLET_CROSS_ROOT}/${QUILLET_MINGW_TRIPLE})
else()
  set(QUILLET_CROSS_PREFIX /opt/quillet-cross/${QUILLET_MINGW_TRIPLE})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${QUILLET_MINGW_TRIPLE} ${QUILLET_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Statically linked, the programs need nothing but the DLLs every Windows has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
