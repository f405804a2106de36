# What the Linux cross toolchains share: Clang for the triple that the
# including file sets (verslab_triple), Debian's cross C and C++ libraries
# under /usr/TRIPLE (libstdc++-12-dev-ARCH-cross), LLVM's binary tools, and
# the target's qemu-user-static as the emulator that runs the tests. Not the
# gcc-TRIPLE cross compilers: on Debian 12 they conflict with gcc-multilib,
# which the i386 build needs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${verslab_processor})

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${verslab_triple})
set(CMAKE_CXX_COMPILER_TARGET ${verslab_triple})
set(CMAKE_AR llvm-ar CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib CACHE FILEPATH "")
# llvm-strip knows every target's object format, so the install and the
# package strip with it.
set(CMAKE_STRIP llvm-strip CACHE FILEPATH "")
# Every program static, the tests too: qemu then needs no target loader
# and libraries beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
if(verslab_linker)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -fuse-ld=${verslab_linker}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${verslab_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The package's Architecture field and file name: the target's, not the
# build machine's.
set(VERSLAB_DEBIAN_ARCHITECTURE ${verslab_debian_architecture} CACHE STRING "Debian's name for the target")

# Called directly, so that no binfmt registration is needed.
find_program(VERSLAB_QEMU qemu-${verslab_qemu}-static)
if(VERSLAB_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VERSLAB_QEMU})
endif()
