# libuchardet, the detector media players use for subtitles, compiled from
# the sources of Debian's package (cmake/fetch-uchardet.sh unpacks them), the
# same for every host. Its code is not ours to hold to our warnings: it is
# built as it comes, quietly.
if(TARGET verslab_uchardet)
  return()
endif()
set(VERSLAB_UCHARDET_SOURCE /usr/src/uchardet/uchardet-0.0.7 CACHE PATH
    "libuchardet's unpacked sources (sh cmake/fetch-uchardet.sh puts them in /usr/src/uchardet)")
set(verslab_uchardet_hint "run 'sh cmake/fetch-uchardet.sh' (it needs dpkg-dev, and as root unpacks them into "
    "/usr/src/uchardet), or name them with -DVERSLAB_UCHARDET_SOURCE=DIR")
if(NOT EXISTS ${VERSLAB_UCHARDET_SOURCE}/src/uchardet.cpp)
  set(verslab_uchardet_found OFF)
  return()
endif()
set(verslab_uchardet_found ON)
file(GLOB verslab_uchardet_sources
     ${VERSLAB_UCHARDET_SOURCE}/src/*.cpp
     ${VERSLAB_UCHARDET_SOURCE}/src/LangModels/*.cpp)
add_library(verslab_uchardet STATIC ${verslab_uchardet_sources})
target_include_directories(verslab_uchardet SYSTEM PUBLIC ${VERSLAB_UCHARDET_SOURCE}/src)
target_compile_definitions(verslab_uchardet PRIVATE VERSION="0.0.7")
target_compile_options(verslab_uchardet PRIVATE -w)
set_target_properties(verslab_uchardet PROPERTIES CXX_STANDARD 11 CXX_EXTENSIONS OFF)
