# The Windows programs, cross-built with MinGW-w64 (`make windows`, which uses
# cmake/mingw-w64.cmake): vuex.exe, vuexdoc.exe (the manual bound into it),
# vuex-pack.exe, and the unit tests, run under wine by ctest.
#
# The logic is the same source as on Linux; each platform seam has its
# Windows file beside it (*_windows.cpp), listed in cmake/libraries.cmake.

add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 __USE_MINGW_ANSI_STDIO=1
                        _POSIX_THREAD_SAFE_FUNCTIONS)  # localtime_r
add_compile_options(-Wall -Wextra)
# Static C and C++ runtimes: the programs need no DLLs beside them.
add_link_options(-static -static-libgcc -static-libstdc++)

include(${CMAKE_SOURCE_DIR}/cmake/libraries.cmake)
vuex_add_libraries(WINDOWS)
target_link_libraries(output PUBLIC winspool)

add_executable(vuex app/main.cpp)
target_link_libraries(vuex PRIVATE app)
add_executable(vuex-pack tools/vuex_pack_main.cpp)
target_link_libraries(vuex-pack PRIVATE pack)
foreach(program vuex vuex-pack)
  target_link_options(${program} PRIVATE -s)
endforeach()

# The manual bound into the Windows viewer, by the Linux builder when the
# Makefile names it, else by vuex-pack.exe itself under wine.
set(VUEX_HOST_PACK "" CACHE FILEPATH "A vuex-pack that runs on the build machine")
if(VUEX_HOST_PACK)
  set(pack_command ${VUEX_HOST_PACK})
  set(pack_depends ${VUEX_HOST_PACK})
else()
  set(pack_command ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:vuex-pack>)
  set(pack_depends vuex-pack)
endif()
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/bin/vuexdoc.exe
  COMMAND ${pack_command} build ${CMAKE_SOURCE_DIR}/docs/VUEX.DOC -o ${CMAKE_BINARY_DIR}/bin/vuexdoc.exe
          --viewer $<TARGET_FILE:vuex> --name VUEXDOC --title "VUEX manual" --date "12/20/26"
  DEPENDS vuex ${pack_depends} ${CMAKE_SOURCE_DIR}/docs/VUEX.DOC
  COMMENT "Binding docs/VUEX.DOC into vuexdoc.exe")
add_custom_target(vuexdoc ALL DEPENDS ${CMAKE_BINARY_DIR}/bin/vuexdoc.exe)

# Unit tests: GoogleTest from its Debian source package, built for Windows.
enable_testing()
option(VUEX_WINDOWS_TESTS "Build the unit tests for Windows" ON)
if(VUEX_WINDOWS_TESTS AND EXISTS /usr/src/googletest/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  include(${CMAKE_SOURCE_DIR}/tests/windows_tests.cmake)
endif()
