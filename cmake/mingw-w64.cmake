# Cross-building the Windows programs on Linux with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64); `make windows` passes this file to CMake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VUEX_MINGW_PREFIX x86_64-w64-mingw32)
# The POSIX thread model has the whole C++ thread library; it is linked statically.
find_program(CMAKE_C_COMPILER NAMES ${VUEX_MINGW_PREFIX}-gcc-posix ${VUEX_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${VUEX_MINGW_PREFIX}-g++-posix ${VUEX_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${VUEX_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VUEX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Tests run the programs through wine.
find_program(VUEX_WINE NAMES wine wine64)
if(VUEX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VUEX_WINE})
endif()
