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
target_compile_definitions(pack PRIVATE VUEX_VERSION="${PROJECT_VERSION}")
# zlib packs the web page's payload: MinGW's static libz (libz-mingw-w64-dev),
# so that vuex-pack.exe needs no zlib1.dll.
find_library(VUEX_ZLIB_STATIC NAMES libz.a REQUIRED)
target_link_libraries(pack PUBLIC ${VUEX_ZLIB_STATIC})
target_link_libraries(vuex_core PUBLIC winspool)

# Version information and the icon (resources/windows) of one program, made
# with MinGW's resource compiler.
enable_language(RC)
set(VUEX_ICON ${CMAKE_SOURCE_DIR}/resources/windows/vuex.ico)
function(vuex_add_version_resource target file_name description)
  set(VUEX_RC_FILE_NAME ${file_name})
  set(VUEX_RC_DESCRIPTION ${description})
  get_filename_component(VUEX_RC_INTERNAL_NAME ${file_name} NAME_WE)
  set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/resources/windows/vuex.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${VUEX_ICON})
  target_sources(${target} PRIVATE ${rc})
endfunction()

add_executable(vuex app/main.cpp)
target_link_libraries(vuex PRIVATE vuex_core)
vuex_add_version_resource(vuex vuex.exe "VUEX document viewer")
add_executable(vuex-pack tools/vuex_pack_main.cpp)
target_link_libraries(vuex-pack PRIVATE pack)
vuex_add_version_resource(vuex-pack vuex-pack.exe "VUEX document builder")
# The viewer that the manual is bound into: vuex.exe with the version
# information of vuexdoc.exe. It stays out of bin.
add_executable(vuexdoc-viewer app/main.cpp)
target_link_libraries(vuexdoc-viewer PRIVATE vuex_core)
set_target_properties(vuexdoc-viewer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/viewers)
vuex_add_version_resource(vuexdoc-viewer vuexdoc.exe "VUEX manual")
foreach(program vuex vuex-pack vuexdoc-viewer)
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
          --viewer $<TARGET_FILE:vuexdoc-viewer> --name VUEXDOC --title "VUEX manual" --date "12/20/26"
  DEPENDS vuexdoc-viewer ${pack_depends} ${CMAKE_SOURCE_DIR}/docs/VUEX.DOC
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
