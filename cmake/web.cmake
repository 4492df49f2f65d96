# The web page, built with emscripten (`make web`, which uses
# cmake/emscripten.cmake): build-web/bin/vuex.html, the viewer as one
# self-contained page (the program file of the web, a wasm module with the
# image end marker, travels gzipped in the page's payload element),
# vuexdoc.html (the manual bound into it), and the unit tests under node.
#
# The logic is the same source as on Linux; each platform seam has its web
# file beside it (*_web.cpp), listed in cmake/libraries.cmake.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

add_compile_options(-Wall -Wextra -fexceptions)
add_link_options(-fexceptions)

include(${CMAKE_SOURCE_DIR}/cmake/libraries.cmake)
vuex_add_libraries(WEB)
target_compile_definitions(pack PRIVATE VUEX_VERSION="${PROJECT_VERSION}")

# The page's terminal draws with web/terminal.js; the loader (web/loader.js)
# starts the program from the page's payload.
set(VUEX_WEB_TERMINAL_SCRIPT ${CMAKE_SOURCE_DIR}/web/terminal.js)
set(VUEX_WEB_LOADER_SCRIPT ${CMAKE_SOURCE_DIR}/web/loader.js)
set(VUEX_WEB_TEMPLATE ${CMAKE_SOURCE_DIR}/web/page.html)
# The Linux builder binds the manual into the page (the page's own program
# does not run on the build machine).
set(VUEX_HOST_PACK ${CMAKE_SOURCE_DIR}/build/bin/vuex-pack CACHE FILEPATH "A vuex-pack that runs on the build machine")

# What the page's program links: waiting for a key is an awaited promise
# (Asyncify), memory grows with the document, and the runtime ends with main
# so that the page can tell the exit status. The page instantiates the module
# itself (web/loader.js), from its payload.
set(VUEX_WEB_LINK_OPTIONS -sASYNCIFY -sALLOW_MEMORY_GROWTH -sEXIT_RUNTIME -sENVIRONMENT=web)

add_executable(vuex app/main_web.cpp ${VUEX_TERMINAL_WEB})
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

# The manual bound into the page by the Linux builder, as vuexdoc is.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/bin/vuexdoc.html
  COMMAND ${VUEX_HOST_PACK} build ${CMAKE_SOURCE_DIR}/docs/VUEX.DOC -o ${CMAKE_BINARY_DIR}/bin/vuexdoc.html
          --viewer ${CMAKE_BINARY_DIR}/bin/vuex.html --name VUEXDOC --title "VUEX manual" --date "12/20/26"
  DEPENDS vuex_page ${CMAKE_BINARY_DIR}/bin/vuex.html ${VUEX_HOST_PACK} ${CMAKE_SOURCE_DIR}/docs/VUEX.DOC
  COMMENT "Binding docs/VUEX.DOC into vuexdoc.html")
add_custom_target(vuexdoc_page ALL DEPENDS ${CMAKE_BINARY_DIR}/bin/vuexdoc.html)

enable_testing()
# The unit tests under node, and the tests of the page in a browser.
option(VUEX_WEB_TESTS "Build the unit tests for node" ON)
if(VUEX_WEB_TESTS AND EXISTS /usr/src/googletest/CMakeLists.txt)
  include(${CMAKE_SOURCE_DIR}/tests/web_tests.cmake)
endif()
set(VUEX_LINUX_BIN "" CACHE PATH "The Linux build's bin folder (vuex, vuex-pack), for the tests beside it")
# The Linux builder on the real page: binds, reads, patches and extracts it.
if(TARGET vuex_page)
  set(VUEX_PACK_BIN ${VUEX_LINUX_BIN})
  if(NOT VUEX_PACK_BIN)
    get_filename_component(VUEX_PACK_BIN ${CMAKE_SOURCE_DIR}/build/bin ABSOLUTE)
  endif()
  add_test(NAME web_pack_page COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e_web/pack_page_test.sh ${VUEX_PACK_BIN}
                                      ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(web_pack_page PROPERTIES TIMEOUT 120)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/tests/e2e_web/CMakeLists.txt)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/e2e_web ${CMAKE_BINARY_DIR}/e2e_web)
endif()
