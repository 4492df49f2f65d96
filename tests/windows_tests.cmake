# The unit tests as a Windows program, run under wine as one ctest test.
# Test files that exercise only the POSIX platform layer stay out.
file(GLOB WINDOWS_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
list(FILTER WINDOWS_TEST_SOURCES EXCLUDE REGEX ".*_web_test\\.cpp$")  # built by web_tests.cmake
# Their Windows counterparts are the *_windows_test.cpp files.
set(VUEX_POSIX_ONLY_TESTS file_services_test.cpp copy_print_test.cpp vuex_pack_test.cpp plain_lines_test.cpp
                          ncurses_terminal_test.cpp
                          pack_cli_test.cpp)
foreach(test ${VUEX_POSIX_ONLY_TESTS})
  list(REMOVE_ITEM WINDOWS_TEST_SOURCES ${CMAKE_SOURCE_DIR}/tests/${test})
endforeach()
add_executable(unit_tests ${WINDOWS_TEST_SOURCES})
target_link_libraries(unit_tests PRIVATE vuex_core pack gtest gtest_main version)
# The stored screens sit in the source tree, whatever the build directory.
target_compile_definitions(unit_tests PRIVATE VUEX_BIN_DIR="${CMAKE_BINARY_DIR}/bin" VUEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                              VUEX_VERSION="${PROJECT_VERSION}"
                                              VUEX_SCREENS_DIR="${CMAKE_SOURCE_DIR}/tests/screens")
# The checked-in icon is the drawing of its script.
add_test(NAME windows_icon_drawn COMMAND python3 ${CMAKE_SOURCE_DIR}/resources/windows/make_icon.py --check)

# wine sets up its configuration folder on its first start; that happens once,
# before the tests. Its .NET and HTML engines are not wanted (no installer
# dialogs on a machine with a display).
set(VUEX_WINE_ENVIRONMENT "WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")
add_test(NAME wine_prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} cmd /c exit)
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300 ENVIRONMENT "${VUEX_WINE_ENVIRONMENT}")
add_test(NAME windows_unit_tests COMMAND unit_tests)
set_tests_properties(windows_unit_tests PROPERTIES TIMEOUT 600 ENVIRONMENT "${VUEX_WINE_ENVIRONMENT}"
                     FIXTURES_REQUIRED wine_prefix)

# End-to-end under wine in tmux, beside the Linux build (make windows names its bin folder).
add_executable(console_feeder ${CMAKE_SOURCE_DIR}/tests/e2e_windows/console_feeder.cpp)
target_link_options(console_feeder PRIVATE -municode)
set(VUEX_LINUX_BIN "" CACHE PATH "The Linux build's bin folder, for the side-by-side tests")
if(VUEX_LINUX_BIN)
  file(GLOB WINDOWS_E2E_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e_windows/*_test.sh)
  foreach(script ${WINDOWS_E2E_SCRIPTS})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME windows_e2e_${name} COMMAND bash ${script} ${VUEX_LINUX_BIN} ${CMAKE_BINARY_DIR}/bin)
    set_tests_properties(windows_e2e_${name} PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE FIXTURES_REQUIRED wine_prefix
                         ENVIRONMENT "${VUEX_WINE_ENVIRONMENT}")
  endforeach()
endif()
