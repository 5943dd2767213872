# 32-bit Windows (i686), the target the device logs' users run. Its programs are built and
# inspected here, not run: this machine runs no 32-bit code.
set(QUILLET_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
# A huge log may use up to 4 GiB of address space on 64-bit Windows instead of 2 GiB.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--large-address-aware")
