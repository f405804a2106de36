# Cross-building verslab.exe for 64-bit Windows with Debian's mingw-w64
# (g++-mingw-w64-x86-64-posix). Linked statically, so that the program needs
# no DLL beyond the system's own. Tests run under wine where it is found.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(verslab_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${verslab_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${verslab_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${verslab_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${verslab_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread inside the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian's wine64 package keeps its loader off PATH.
find_program(VERSLAB_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT VERSLAB_WINE)
  find_program(VERSLAB_WINE NAMES wine64 wine)
endif()
if(VERSLAB_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VERSLAB_WINE})
endif()
