# The viewer's four libraries and the builder's, with their source files
# listed by hand, for CMakeLists.txt (POSIX) and cmake/windows.cmake alike.
# Behind a platform seam each platform has a file of its own: name.cpp for
# POSIX, name_windows.cpp for Windows.

set(VUEX_APP_SOURCES
    app/command_line.cpp app/defaults_block.cpp app/logo_glyphs.cpp app/program_start.cpp app/settings.cpp)

set(VUEX_DOCUMENT_SOURCES
    document/builtin_document.cpp document/dos_names.cpp document/file_name_check.cpp document/file_services_common.cpp
    document/line_index.cpp document/open_for_viewing.cpp document/program_file.cpp document/text_utilities.cpp)
set(VUEX_DOCUMENT_POSIX document/file_services.cpp document/host_file.cpp)
set(VUEX_DOCUMENT_WINDOWS
    document/file_services_windows.cpp document/host_file_windows.cpp document/wide_text_windows.cpp)

set(VUEX_VIEWER_SOURCES
    viewer/command_loop.cpp viewer/console_keys.cpp viewer/console_services.cpp viewer/cp437.cpp
    viewer/help_screen.cpp viewer/key_decoder.cpp viewer/line_drawing.cpp viewer/memory_terminal.cpp
    viewer/page_drawing.cpp viewer/prompt_line.cpp viewer/screen_glyphs.cpp viewer/terminal_keys.cpp
    viewer/terminal_palette.cpp)
set(VUEX_VIEWER_POSIX viewer/cp437_locale.cpp)
set(VUEX_VIEWER_WINDOWS
    viewer/console_terminal_windows.cpp viewer/cp437_locale_windows.cpp viewer/host_terminal_windows.cpp)
# The POSIX terminal is a library of its own, so that only the programs link ncursesw.
set(VUEX_TERMINAL_POSIX viewer/host_terminal.cpp viewer/ncurses_drawing.cpp viewer/ncurses_input.cpp
                        viewer/ncurses_terminal.cpp viewer/posix_shell.cpp viewer/posix_signals.cpp
                        viewer/terminal_sequences.cpp)

set(VUEX_OUTPUT_SOURCES
    output/RINSTR.cpp output/copy_print.cpp output/destination_common.cpp output/printer_control.cpp
    output/text_search.cpp)
set(VUEX_OUTPUT_POSIX output/destination.cpp output/last_byte.cpp output/replacement_file.cpp)
set(VUEX_OUTPUT_WINDOWS output/destination_windows.cpp output/last_byte_windows.cpp output/print_spooler_windows.cpp)

set(VUEX_PACK_SOURCES
    tools/atomic_file.cpp tools/encoding_hint.cpp tools/input_file.cpp tools/pack.cpp tools/pack_command_line.cpp
    tools/pack_emblem.cpp tools/pack_extract.cpp tools/pack_import.cpp tools/pack_options.cpp tools/pack_text.cpp
    tools/progress_line.cpp tools/viewer_lookup.cpp)
set(VUEX_PACK_POSIX tools/pack_files.cpp tools/transliterator.cpp)
set(VUEX_PACK_WINDOWS tools/pack_files_windows.cpp tools/transliterator_windows.cpp)

# The libraries for one platform, POSIX or WINDOWS.
function(vuex_add_libraries platform)
  add_library(document STATIC ${VUEX_DOCUMENT_SOURCES} ${VUEX_DOCUMENT_${platform}})
  add_library(viewer STATIC ${VUEX_VIEWER_SOURCES} ${VUEX_VIEWER_${platform}})
  add_library(output STATIC ${VUEX_OUTPUT_SOURCES} ${VUEX_OUTPUT_${platform}})
  add_library(app STATIC ${VUEX_APP_SOURCES})
  add_library(pack STATIC ${VUEX_PACK_SOURCES} ${VUEX_PACK_${platform}})
  foreach(lib document viewer output app pack)
    target_include_directories(${lib} PUBLIC ${CMAKE_SOURCE_DIR})
  endforeach()
  # What each library calls in the others. The design keeps one ring: the
  # loader opens the viewer (document -> viewer), the viewer's commands search,
  # copy and print (viewer -> output), and those read the document and ask on
  # the console (output -> document, viewer). The text utilities and the
  # program file's error sit in document, below all the others' callers.
  target_link_libraries(document PUBLIC viewer)
  target_link_libraries(viewer PUBLIC document output)
  target_link_libraries(output PUBLIC document viewer)
  target_link_libraries(app PUBLIC document viewer output)
  target_link_libraries(pack PUBLIC app document viewer output)
endfunction()
