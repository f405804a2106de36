# Debian's name for the machine the binaries are for, and how its packages
# are named from the build machine: a cross toolchain names it; otherwise it
# is the build machine's (a -m32 build on amd64 is for i386). The package
# and configure's notes use it, so that a note names the library of the
# machine being built for (libgtest-dev:i386), not the build machine's.
find_program(VERSLAB_DPKG dpkg)
set(verslab_build_architecture)
if(VERSLAB_DPKG)
  execute_process(COMMAND ${VERSLAB_DPKG} --print-architecture
                  OUTPUT_VARIABLE verslab_build_architecture OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(VERSLAB_DEBIAN_ARCHITECTURE)
  set(verslab_arch ${VERSLAB_DEBIAN_ARCHITECTURE})
elseif(verslab_build_architecture)
  set(verslab_arch ${verslab_build_architecture})
else()
  string(TOLOWER ${CMAKE_SYSTEM_PROCESSOR} verslab_arch)
endif()
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND verslab_arch MATCHES "^(amd64|x86_64)$")
  set(verslab_arch i386)
endif()
# Appended to a package's name in a note: ":i386" for another machine's.
set(verslab_for_arch)
if(verslab_build_architecture AND NOT verslab_arch STREQUAL verslab_build_architecture)
  set(verslab_for_arch ":${verslab_arch}")
endif()
