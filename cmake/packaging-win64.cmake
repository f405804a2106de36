# The Windows zip:
#   cmake --build build-windows --target package
# gives build-windows/verslab-VERSION-win64.zip: one folder with verslab.exe
# (and verslab-lrc.exe),
# the manual VERSLAB.TXT (CR LF line ends, the usage screen's "read
# documentation VERSLAB.TXT" beside the program) and the README.

install(TARGETS verslab RUNTIME DESTINATION . COMPONENT win64)
if(TARGET verslab-lrc)
  install(TARGETS verslab-lrc RUNTIME DESTINATION . COMPONENT win64)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/docs/VERSLAB.TXT ${PROJECT_SOURCE_DIR}/README.md DESTINATION . COMPONENT win64)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME verslab)
set(CPACK_PACKAGE_VENDOR "VERSLAB developers")
set(CPACK_PACKAGE_FILE_NAME verslab-${PROJECT_VERSION}-win64)
# Only the zip's own layout, not the POSIX-style tree of the other install
# rules.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL win64)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)

include(CPack)
