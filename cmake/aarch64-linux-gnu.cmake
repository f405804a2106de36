# Static verslab for 64-bit ARM (Debian arm64), built with Clang and lld.
set(verslab_triple aarch64-linux-gnu)
set(verslab_processor aarch64)
set(verslab_debian_architecture arm64)
set(verslab_qemu aarch64)
set(verslab_linker lld)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
