# Static verslab for 64-bit IBM Z, the big-endian host: a byte-order slip
# shows here and on no little-endian machine. lld 14 cannot link for this
# target, so Clang links with binutils-s390x-linux-gnu's ld.
set(verslab_triple s390x-linux-gnu)
set(verslab_processor s390x)
set(verslab_debian_architecture s390x)
set(verslab_qemu s390x)
set(verslab_linker "")
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
