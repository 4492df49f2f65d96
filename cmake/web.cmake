# The web page, built with emscripten (`make web`, which uses
# cmake/emscripten.cmake): build-web/bin/vuex.html, the viewer as one
# self-contained page (the program file of the web, a wasm module with the
# image end marker, travels gzipped in the page's payload element), and the
# unit tests under node.
#
# The logic is the same source as on Linux; each platform seam has its web
# file beside it (*_web.cpp), listed in cmake/libraries.cmake.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

add_compile_options(-Wall -Wextra -fexceptions)
add_link_options(-fexceptions)

include(${CMAKE_SOURCE_DIR}/cmake/libraries.cmake)
vuex_add_libraries(WEB)
target_compile_definitions(pack PRIVATE VUEX_VERSION="${PROJECT_VERSION}")

# The page's terminal: its C++ side and web/terminal.js, which draws into the
# page's canvas.
list(TRANSFORM VUEX_TERMINAL_WEB PREPEND ${CMAKE_SOURCE_DIR}/)
set(VUEX_WEB_TERMINAL_SOURCES ${VUEX_TERMINAL_WEB} CACHE STRING "The page terminal's C++ files")
set(VUEX_WEB_TERMINAL_SCRIPT ${CMAKE_SOURCE_DIR}/web/terminal.js CACHE FILEPATH "The page terminal's script")
set(VUEX_WEB_LOADER_SCRIPT ${CMAKE_SOURCE_DIR}/web/loader.js)
set(VUEX_WEB_TEMPLATE ${CMAKE_SOURCE_DIR}/web/page.html)
# The Linux builder binds the manual into the page (the page's own program
# does not run on the build machine).
set(VUEX_HOST_PACK "" CACHE FILEPATH "A vuex-pack that runs on the build machine")

# What the page's program links: waiting for a key is an awaited promise
# (Asyncify), memory grows with the document, and the runtime ends with main
# so that the page can tell the exit status. The page instantiates the module
# itself (web/loader.js), from its payload.
set(VUEX_WEB_LINK_OPTIONS -sASYNCIFY -sALLOW_MEMORY_GROWTH -sEXIT_RUNTIME -sENVIRONMENT=web)

set(VUEX_WEB_TERMINAL_FOUND TRUE)
foreach(file ${VUEX_WEB_TERMINAL_SOURCES} ${VUEX_WEB_TERMINAL_SCRIPT})
  if(NOT EXISTS ${file})
    set(VUEX_WEB_TERMINAL_FOUND FALSE)
  endif()
endforeach()
if(NOT VUEX_WEB_TERMINAL_FOUND)
  message(WARNING "The page's terminal is not in the tree yet: the page is not built, the unit tests are")
else()
  add_executable(vuex app/main_web.cpp ${VUEX_WEB_TERMINAL_SOURCES})
  target_link_libraries(vuex PRIVATE vuex_core)
  target_link_options(vuex PRIVATE ${VUEX_WEB_LINK_OPTIONS} "SHELL:--pre-js ${VUEX_WEB_TERMINAL_SCRIPT}"
                      "SHELL:--pre-js ${VUEX_WEB_LOADER_SCRIPT}")
  set_target_properties(vuex PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/program
                                        LINK_DEPENDS "${VUEX_WEB_TERMINAL_SCRIPT};${VUEX_WEB_LOADER_SCRIPT}")

  # The page: the linked module with the image end marker, gzipped into the
  # payload, and the glue script, filled into web/page.html.
  set(VUEX_MAKE_PAGE ${CMAKE_SOURCE_DIR}/tools/make_web_page.py)
  # The program file itself stays beside the linked module, for the unit tests.
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/bin/vuex.html ${CMAKE_BINARY_DIR}/program/vuex
    COMMAND ${Python3_EXECUTABLE} ${VUEX_MAKE_PAGE} --template ${VUEX_WEB_TEMPLATE}
            --script ${CMAKE_BINARY_DIR}/program/vuex.js --module ${CMAKE_BINARY_DIR}/program/vuex.wasm
            -o ${CMAKE_BINARY_DIR}/bin/vuex.html --program-file ${CMAKE_BINARY_DIR}/program/vuex
    DEPENDS vuex ${VUEX_MAKE_PAGE} ${VUEX_WEB_TEMPLATE}
    COMMENT "Making the page vuex.html")
  add_custom_target(vuex_page ALL DEPENDS ${CMAKE_BINARY_DIR}/bin/vuex.html)
endif()

enable_testing()
# The unit tests under node, and the tests of the page in a browser.
option(VUEX_WEB_TESTS "Build the unit tests for node" ON)
if(VUEX_WEB_TESTS AND EXISTS /usr/src/googletest/CMakeLists.txt)
  include(${CMAKE_SOURCE_DIR}/tests/web_tests.cmake)
endif()
set(VUEX_LINUX_BIN "" CACHE PATH "The Linux build's bin folder (vuex, vuex-pack), for the tests beside it")
if(EXISTS ${CMAKE_SOURCE_DIR}/tests/e2e_web/CMakeLists.txt)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/e2e_web ${CMAKE_BINARY_DIR}/e2e_web)
endif()
