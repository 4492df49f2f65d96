# The unit tests as a Windows program, run under wine as one ctest test.
# Test files that exercise only the POSIX platform layer stay out.
file(GLOB WINDOWS_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
# Their Windows counterparts are the *_windows_test.cpp files.
set(VUEX_POSIX_ONLY_TESTS file_services_test.cpp copy_print_test.cpp vuex_pack_test.cpp)
foreach(test ${VUEX_POSIX_ONLY_TESTS})
  list(REMOVE_ITEM WINDOWS_TEST_SOURCES ${CMAKE_SOURCE_DIR}/tests/${test})
endforeach()
add_executable(unit_tests ${WINDOWS_TEST_SOURCES})
target_link_libraries(unit_tests PRIVATE app pack gtest gtest_main)
target_compile_definitions(unit_tests PRIVATE VUEX_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
add_test(NAME windows_unit_tests COMMAND unit_tests)
set_tests_properties(windows_unit_tests PROPERTIES TIMEOUT 600 ENVIRONMENT "WINEDEBUG=-all")
