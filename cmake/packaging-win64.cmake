# The Windows zip:
#   cmake --build build-windows --target package
# gives build-windows/verslab-VERSION-win64.zip: one folder with verslab.exe
# and verslab-lrc.exe,
# a short README.TXT for a Windows user, the manual VERSLAB.TXT (the usage
# screen's "read documentation VERSLAB.TXT" beside the program) and the
# licence, all three with CR LF line ends as Notepad has always shown them.

# LF in the checkout, as every other copy of the licence; what is compiled
# in beside it follows.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE verslab_licence)
file(READ ${PROJECT_SOURCE_DIR}/cmake/third-party.txt verslab_third_party)
file(WRITE ${PROJECT_BINARY_DIR}/packaging/LICENSE.in "${verslab_licence}${verslab_third_party}")
configure_file(${PROJECT_BINARY_DIR}/packaging/LICENSE.in ${PROJECT_BINARY_DIR}/packaging/LICENSE.TXT
               @ONLY NEWLINE_STYLE CRLF)

install(TARGETS verslab RUNTIME DESTINATION . COMPONENT win64)
if(TARGET verslab-lrc)
  install(TARGETS verslab-lrc RUNTIME DESTINATION . COMPONENT win64)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/docs/VERSLAB.TXT ${PROJECT_BINARY_DIR}/packaging/LICENSE.TXT
        DESTINATION . COMPONENT win64)
install(FILES ${PROJECT_SOURCE_DIR}/docs/WINDOWS.TXT DESTINATION . RENAME README.TXT COMPONENT win64)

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
