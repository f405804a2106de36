# Static verslab for 32-bit ARM with hardware floating point (Debian armhf:
# ARMv7-A and VFPv3-D16, Clang's default for this triple), built with Clang
# and lld.
set(verslab_triple arm-linux-gnueabihf)
set(verslab_processor armv7l)
set(verslab_debian_architecture armhf)
set(verslab_qemu arm)
set(verslab_linker lld)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
