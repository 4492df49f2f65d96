# The unit tests as one node program (bin/unit_tests.js), run by ctest. The
# tests of the POSIX terminal, of processes and of the POSIX destinations
# stay out: node runs one program, with no fork, pty or tmux.
file(GLOB WEB_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
list(FILTER WEB_TEST_SOURCES EXCLUDE REGEX ".*_windows_test\\.cpp$")
set(VUEX_NOT_WEB_TESTS
    ncurses_terminal_test.cpp  # the ncurses terminal
    plain_lines_test.cpp       # runs the programs in a pty (forkpty)
    vuex_pack_test.cpp         # runs the Linux programs
    pack_cli_test.cpp          # runs the Linux programs
    copy_print_test.cpp)       # the POSIX destinations: fifos, forked readers, the print spooler
foreach(test ${VUEX_NOT_WEB_TESTS})
  list(REMOVE_ITEM WEB_TEST_SOURCES ${CMAKE_SOURCE_DIR}/tests/${test})
endforeach()

set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_executable(unit_tests ${WEB_TEST_SOURCES})
target_link_libraries(unit_tests PRIVATE vuex_core pack gtest gtest_main)
if(TARGET vuex_page)
  add_dependencies(unit_tests vuex_page)
endif()
# The viewer of the tests that read the built viewer is the page's program
# file (program/vuex: the module as the page carries it, wasm-opt's output).
target_compile_definitions(unit_tests PRIVATE VUEX_BIN_DIR="${CMAKE_BINARY_DIR}/program" VUEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                              VUEX_VERSION="${PROJECT_VERSION}"
                                              VUEX_SCREENS_DIR="${CMAKE_SOURCE_DIR}/tests/screens")
# Under node, on the machine's own files (NODERAWFS); the module is compiled
# at once, as node allows, and the page's side is the test's own script.
target_link_options(unit_tests PRIVATE -sENVIRONMENT=node -sNODERAWFS -sWASM_ASYNC_COMPILATION=0
                    -sALLOW_MEMORY_GROWTH -sEXIT_RUNTIME
                    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/tests/web_page_side.js")
set_target_properties(unit_tests PROPERTIES SUFFIX .js LINK_DEPENDS ${CMAKE_SOURCE_DIR}/tests/web_page_side.js)
# Single tests of the other files that ask what the web does not have.
set(VUEX_NOT_WEB_CASES
    # Who owns a settings file and its folders: the page's files are the
    # reader's alone, and the web's host files trust them all.
    ReadSettingsFile.OnlyFilesOfTheUserOrRootAreRead
    ReadSettingsFile.FoldersThatOthersMayWrite
    ReadSettingsFile.LinksAndFoldersOfOtherOwners
    ReadSettingsFile.EachFolderIsLookedAtOnce
    ReadSettingsFile.IgnoringLineShortensALongPathInTheMiddle
    # A sparse 1 TB file: emscripten's truncate takes no size that large.
    ReadSettingsFile.AHugeFileIsReadOnlyToItsFirst64KiB
    # A second thread writes to the named pipe: the build has no threads.
    HostileSettingsFile.NamedPipeIsNotWaitedFor
    # Linux's /proc/self/exe (node itself, under node).
    FileServicesDefaults.ProgramPathIsTheOwnFileInDosForm
    # The page eject on POSIX printer ports (device files, lp); the page's
    # print leaves the eject out.
    EjectTest.SendsFormFeedCarriageReturnLineFeedToTheDevice
    EjectTest.AWaitForASlowSpoolerSaysEscStopsIt
    EjectTest.AFailingPortIsReportedAndThePageRedrawn)
list(JOIN VUEX_NOT_WEB_CASES ":" not_web_cases)
add_test(NAME web_unit_tests COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${CMAKE_BINARY_DIR}/bin/unit_tests.js
                                     --gtest_filter=-${not_web_cases})
# Alone: emscripten's directory listing on the machine's files looks up every
# entry it lists and fails when one vanishes meanwhile, so the browser tests'
# temporary files coming and going in /tmp would fail the name lookups there.
set_tests_properties(web_unit_tests PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)

# The script that makes the page from the template, the runtime's script and the module.
add_test(NAME web_page_maker COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/web_page_maker_test.py)
