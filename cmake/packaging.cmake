# The Debian package and a tarball of the same usr/ tree:
#   cmake --build build --target package
# gives build/verslab_VERSION_ARCH.deb and build/verslab_VERSION_ARCH.tar.gz.

set(verslab_debian ${PROJECT_SOURCE_DIR}/cmake/debian)

# Debian wants the man page and the changelog gzipped at the highest level,
# with no name or time in the header. Without gzip the man page is installed
# as it is, so that the tool still builds with a compiler and CMake alone.
find_program(VERSLAB_GZIP gzip)
if(VERSLAB_GZIP)
  set(verslab_gzipped)
  set(verslab_man_pages docs/verslab.1)
  if(TARGET verslab-lrc)
    list(APPEND verslab_man_pages docs/verslab-lrc.1)
  endif()
  foreach(source ${verslab_man_pages} cmake/debian/changelog)
    get_filename_component(name ${source} NAME)
    set(target ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(OUTPUT ${target}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
      COMMAND ${VERSLAB_GZIP} -9nc ${PROJECT_SOURCE_DIR}/${source} > ${target}
      DEPENDS ${PROJECT_SOURCE_DIR}/${source}
      VERBATIM)
    list(APPEND verslab_gzipped ${target})
  endforeach()
  add_custom_target(verslab_gzipped_docs ALL DEPENDS ${verslab_gzipped})
  foreach(source ${verslab_man_pages})
    get_filename_component(name ${source} NAME)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  message(STATUS "gzip not found: the man pages are installed uncompressed, and the package lacks its changelog")
  foreach(source ${verslab_man_pages})
    install(FILES ${PROJECT_SOURCE_DIR}/${source} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
endif()
install(FILES ${verslab_debian}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A static program is so on purpose; the override tells lintian why, one
# line for each. It goes into the package, not into a plain install. A
# dynamic one (built with -DVERSLAB_STATIC=OFF) makes the package depend on
# what dpkg-shlibdeps finds it needs.
file(READ ${verslab_debian}/lintian-overrides verslab_overrides)
set(verslab_static_programs)
foreach(program verslab verslab-lrc)
  if(NOT TARGET ${program})
    continue()
  endif()
  get_target_property(verslab_link_options ${program} LINK_OPTIONS)
  if("-static" IN_LIST verslab_link_options)
    string(APPEND verslab_overrides "verslab: statically-linked-binary [usr/bin/${program}]\n")
    list(APPEND verslab_static_programs ${program})
  else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
endforeach()
# A dynamic program's Depends come from dpkg-shlibdeps, which CPack reaches
# through `file`; without either it would make a .deb with no Depends at all.
# Configure says so early; the .deb itself is refused until they are there.
if(CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
  set(verslab_package_tools_advice
      "the Debian package needs file and dpkg-shlibdeps to find what verslab-lrc loads (apt-get install file dpkg-dev)")
  find_program(VERSLAB_FILE file)
  find_program(VERSLAB_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT VERSLAB_FILE OR NOT VERSLAB_DPKG_SHLIBDEPS)
    message(STATUS "Not found: ${verslab_package_tools_advice}")
  endif()
  file(WRITE ${PROJECT_BINARY_DIR}/packaging/cpack-checks.cmake
"if(CPACK_GENERATOR STREQUAL \"DEB\")
  find_program(verslab_file file)
  find_program(verslab_dpkg_shlibdeps dpkg-shlibdeps)
  if(NOT verslab_file OR NOT verslab_dpkg_shlibdeps)
    message(FATAL_ERROR \"Not found: ${verslab_package_tools_advice}\")
  endif()
endif()
")
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/packaging/cpack-checks.cmake)
endif()

if(verslab_static_programs)
  file(WRITE ${PROJECT_BINARY_DIR}/packaging/lintian-overrides ${verslab_overrides})
  install(FILES ${PROJECT_BINARY_DIR}/packaging/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME verslab
          COMPONENT package_only EXCLUDE_FROM_ALL)
endif()

# The changelog's newest entry names the version being packaged.
file(STRINGS ${verslab_debian}/changelog verslab_changelog_head LIMIT_COUNT 1)
if(NOT verslab_changelog_head MATCHES "^verslab \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog starts with \"${verslab_changelog_head}\", "
                      "not with version ${PROJECT_VERSION}")
endif()

set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME verslab)
set(CPACK_PACKAGE_VENDOR "VERSLAB developers")
set(CPACK_PACKAGE_CONTACT "VERSLAB developers <developers@verslab.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lyric text out of karaoke MIDI files")
set(CPACK_PACKAGE_DESCRIPTION
    "verslab song.kar takes the words out of a karaoke MIDI file and writes\n"
    "them as a plain text file, song.txt, beside it. verslab-lrc song.kar\n"
    "writes them with their times as song.lrc, which music players show line\n"
    "by line.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_FILE_NAME verslab_${PROJECT_VERSION}_${verslab_arch})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${verslab_arch})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# The package holds both components, the plain install's and its own; the
# tarball is the plain install alone, made in one pass so that each folder is
# listed once.
set(CPACK_COMPONENTS_ALL Unspecified package_only)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
