# Installing and packaging: `cmake --install`, `make install` / `make uninstall`
# and the Debian package made by CPack (`make package`).
include(GNUInstallDirs)

# The installed vuex-pack knows where the installed viewer is, and where the
# web viewer's page is installed (share/vuex/vuex.html, when the web build
# made one); the build tree's vuex-pack takes the viewer beside it, so it never
# binds an older installed one.
add_executable(vuex-pack-installed tools/vuex_pack_main.cpp)
target_link_libraries(vuex-pack-installed PRIVATE pack)
target_compile_definitions(vuex-pack-installed PRIVATE
                           VUEX_INSTALLED_VIEWER="${CMAKE_INSTALL_FULL_BINDIR}/vuex"
                           VUEX_INSTALLED_WEB_VIEWER="${CMAKE_INSTALL_FULL_DATADIR}/vuex/vuex.html")
set_target_properties(vuex-pack-installed PROPERTIES
                      OUTPUT_NAME vuex-pack
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/installed)

# Manual pages and the changelog are installed compressed, as Debian keeps
# them; vuexdoc's page is vuex's.
set(VUEX_SHARE_DIR ${CMAKE_BINARY_DIR}/share)
file(MAKE_DIRECTORY ${VUEX_SHARE_DIR})
set(VUEX_COMPRESSED)
foreach(source docs/vuex.1 docs/vuex-pack.1 docs/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(
    OUTPUT ${VUEX_SHARE_DIR}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VUEX_SHARE_DIR}
    COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${CMAKE_SOURCE_DIR}/${source} ${VUEX_SHARE_DIR}/${name}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/${source}
    VERBATIM)
  list(APPEND VUEX_COMPRESSED ${VUEX_SHARE_DIR}/${name}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${VUEX_COMPRESSED})
file(CREATE_LINK vuex.1.gz ${VUEX_SHARE_DIR}/vuexdoc.1.gz SYMBOLIC)

install(TARGETS vuex vuex-pack-installed RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/bin/vuexdoc DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VUEX_SHARE_DIR}/vuex.1.gz ${VUEX_SHARE_DIR}/vuex-pack.1.gz ${VUEX_SHARE_DIR}/vuexdoc.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The web viewer page, when `make web` has built it: PREFIX/share/vuex/vuex.html,
# where the installed vuex-pack finds the viewer of its web target.
set(VUEX_WEB_VIEWER ${CMAKE_SOURCE_DIR}/build-web/bin/vuex.html CACHE FILEPATH "The web viewer page to install, when built")
install(FILES ${VUEX_WEB_VIEWER} DESTINATION ${CMAKE_INSTALL_DATADIR}/vuex OPTIONAL)
install(FILES README.md docs/VUEX.DOC ${VUEX_SHARE_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The licence, and the notices of the libraries the static programs carry.
install(FILES LICENSE THIRD-PARTY DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Only in the package: the viewer is static on purpose (it travels inside
# every document program), which lintian would otherwise report.
string(REGEX REPLACE "^/" "" VUEX_PACKAGE_BINDIR "${CMAKE_INSTALL_FULL_BINDIR}")
file(WRITE ${VUEX_SHARE_DIR}/lintian-overrides
     "vuex: statically-linked-binary [${VUEX_PACKAGE_BINDIR}/vuex]\n"
     "vuex: statically-linked-binary [${VUEX_PACKAGE_BINDIR}/vuexdoc]\n"
     "vuex: embedded-library ncurses [${VUEX_PACKAGE_BINDIR}/vuex]\n"
     "vuex: embedded-library ncurses [${VUEX_PACKAGE_BINDIR}/vuexdoc]\n")
install(FILES ${VUEX_SHARE_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME vuex COMPONENT debian EXCLUDE_FROM_ALL)
# Debian's copyright file (machine-readable format) sits in the package only.
install(FILES docs/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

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
set(CPACK_PACKAGE_CONTACT "VUEX developers <vuex@example.org>")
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
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};vuex;ALL;/;${CMAKE_BINARY_DIR};vuex;debian;/")
include(CPack)
