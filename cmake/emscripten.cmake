# Building the web page with Debian's emscripten (package emscripten, under
# /usr/share/emscripten); `make web` passes this file to CMake.
set(VUEX_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Where emscripten is installed")
set(EMSCRIPTEN_ROOT_PATH ${VUEX_EMSCRIPTEN_ROOT})
include(${VUEX_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# emcc runs its JavaScript tools with the system's node, which finds Debian's
# node modules (acorn) only through NODE_PATH. Debian ships the system
# libraries prebuilt and the cache frozen, so no user needs to write there.
set(VUEX_EMSCRIPTEN_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_COMPILER_LAUNCHER ${VUEX_EMSCRIPTEN_LAUNCHER})
set(CMAKE_CXX_COMPILER_LAUNCHER ${VUEX_EMSCRIPTEN_LAUNCHER})
set(CMAKE_C_LINKER_LAUNCHER ${VUEX_EMSCRIPTEN_LAUNCHER})
set(CMAKE_CXX_LINKER_LAUNCHER ${VUEX_EMSCRIPTEN_LAUNCHER})
