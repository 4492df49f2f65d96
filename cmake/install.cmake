# Installing and packaging: `cmake --install`, `make install` / `make uninstall`
# and the Debian package made by CPack (`make package`).
include(GNUInstallDirs)

# The installed vuex-pack knows where the installed viewer is; the build tree's
# vuex-pack takes the viewer beside it, so it never binds an older installed one.
add_executable(vuex-pack-installed tools/vuex_pack_main.cpp)
target_link_libraries(vuex-pack-installed PRIVATE pack)
target_compile_definitions(vuex-pack-installed PRIVATE
                           VUEX_INSTALLED_VIEWER="${CMAKE_INSTALL_FULL_BINDIR}/vuex")
set_target_properties(vuex-pack-installed PROPERTIES
                      OUTPUT_NAME vuex-pack
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/installed)

install(TARGETS vuex vuex-pack-installed RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/bin/vuexdoc DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES docs/vuex.1 docs/vuex-pack.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md docs/VUEX.DOC DESTINATION ${CMAKE_INSTALL_DOCDIR})

# `make uninstall`: removes what the last install put in place, as listed in
# install_manifest.txt.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Removing the installed files")

# The Debian package. The viewer and vuexdoc are static, so the package
# depends only on what vuex-pack's shared libraries need (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vuex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "VUEX developers <vuex@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-displaying text documents for the terminal")
set(CPACK_PACKAGE_DESCRIPTION "VUEX binds a plain-text document into a small viewer program:
whoever runs the program file reads the document full-screen in a terminal,
scrolls, searches, marks, copies and prints lines. vuex-pack binds a text
into the viewer, shows what a program file carries and patches its defaults.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
