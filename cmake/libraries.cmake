# The viewer's library and the builder's, with their source files listed by
# hand, for CMakeLists.txt (POSIX), cmake/windows.cmake and cmake/web.cmake.
#
# Behind a platform seam each platform has a file of its own: name.cpp for
# POSIX, name_windows.cpp for Windows, name_web.cpp for the web page (built
# with emscripten), and name_common.cpp for what they share; name_posix.cpp
# is the POSIX partner of a name_windows.cpp that has a header of its own
# (the print spoolers). The web page runs over emscripten's POSIX layer and
# its in-memory file system, so it takes the POSIX file where that works
# there unchanged. These headers have one implementation per platform:
#   compat/host_calls.h        host_calls_linux.cpp (POSIX hosts), host_calls_web.cpp
#   compat/last_byte.h         last_byte_linux.cpp, last_byte.cpp (the portable form: Windows, web)
#   document/file_services.h   file_services.cpp (POSIX, web), file_services_windows.cpp (+ _common)
#   document/host_file.h       host_file.cpp, host_file_windows.cpp, host_file_web.cpp
#                              (+ host_paths.cpp: paths as bytes, POSIX and web)
#   viewer/cp437.h (the locale) cp437_locale.cpp, cp437_locale_windows.cpp, cp437_locale_web.cpp
#   viewer/host_terminal.h     host_terminal.cpp (the ncurses terminal), host_terminal_windows.cpp,
#                              host_terminal_web.cpp (the page's canvas, over web/terminal.js)
#   output/destination_platform.h  destination.cpp with print_spooler_posix.cpp and slow_writes.cpp,
#                              destination_windows.cpp with print_spooler_windows.cpp,
#                              destination_web.cpp (+ destination_common.cpp; file_descriptors.cpp
#                              for POSIX and web)
#   app/main.cpp               main_web.cpp: the page's start (the command tail, no shell)
#   tools/pack_files.h         pack_files.cpp, pack_files_windows.cpp
#   tools/atomic_file.h        atomic_file.cpp, atomic_file_windows.cpp (+ _common)
#   tools/character_sets.h     character_sets.cpp, character_sets_windows.cpp
# (the builder's files of POSIX serve the web's unit tests as they are).
# Some headers belong to one platform alone and are included only by that
# platform's files: viewer/ncurses_terminal.h, output/destination_posix.h and
# output/replacement_file.h (POSIX); document/wide_text_windows.h,
# viewer/console_terminal_windows.h, viewer/console_state_windows.h and
# output/print_spooler_windows.h (Windows).

set(VUEX_APP_SOURCES
    app/command_line.cpp app/defaults_block.cpp app/logo_glyphs.cpp app/program_start.cpp app/settings.cpp)

set(VUEX_DOCUMENT_SOURCES
    document/builtin_document.cpp document/dos_names.cpp document/file_name_check.cpp document/file_services_common.cpp
    document/line_index.cpp document/open_for_viewing.cpp document/program_file.cpp document/program_image.cpp
    document/text_utilities.cpp document/transliteration.cpp document/transliterations.cpp)
set(VUEX_DOCUMENT_POSIX document/file_services.cpp document/host_file.cpp document/host_paths.cpp)
set(VUEX_DOCUMENT_WINDOWS
    document/file_services_windows.cpp document/host_file_windows.cpp document/wide_text_windows.cpp)
set(VUEX_DOCUMENT_WEB document/file_services.cpp document/host_file_web.cpp document/host_paths.cpp)

set(VUEX_VIEWER_SOURCES
    viewer/command_loop.cpp viewer/console_services.cpp viewer/cp437.cpp viewer/cp437_font.cpp
    viewer/help_screen.cpp viewer/key_decoder.cpp viewer/line_drawing.cpp viewer/memory_terminal.cpp
    viewer/page_drawing.cpp viewer/page_input.cpp viewer/pc_keys.cpp viewer/plain_screen.cpp viewer/prompt_line.cpp
    viewer/screen_glyphs.cpp viewer/terminal_keys.cpp viewer/terminal_palette.cpp viewer/windows_console_keys.cpp)
set(VUEX_VIEWER_POSIX viewer/cp437_locale.cpp)
set(VUEX_VIEWER_WINDOWS
    viewer/console_input_windows.cpp viewer/console_screen_windows.cpp viewer/console_terminal_windows.cpp
    viewer/cp437_locale_windows.cpp viewer/host_terminal_windows.cpp)
# The POSIX terminal is a library of its own, so that only the programs link ncursesw.
set(VUEX_TERMINAL_POSIX viewer/host_terminal.cpp viewer/ncurses_drawing.cpp viewer/ncurses_input.cpp
                        viewer/ncurses_terminal.cpp viewer/posix_shell.cpp viewer/posix_signals.cpp
                        viewer/terminal_sequences.cpp)
set(VUEX_VIEWER_WEB viewer/cp437_locale_web.cpp)
# The page's terminal, over web/terminal.js (cmake/web.cmake adds the script).
set(VUEX_TERMINAL_WEB viewer/host_terminal_web.cpp)

set(VUEX_OUTPUT_SOURCES
    output/RINSTR.cpp output/copy_print.cpp output/destination_common.cpp output/printer_control.cpp
    output/text_search.cpp)
set(VUEX_OUTPUT_POSIX output/destination.cpp output/file_descriptors.cpp output/print_spooler_posix.cpp
                      output/replacement_file.cpp output/slow_writes.cpp)
set(VUEX_OUTPUT_WINDOWS output/destination_windows.cpp output/print_spooler_windows.cpp)
set(VUEX_OUTPUT_WEB output/destination_web.cpp output/file_descriptors.cpp output/replacement_file.cpp)

# The calls a host makes in a way of its own, as tmux's compat/ has them:
# name_linux.cpp is Linux's form, name.cpp the portable one. The POSIX list
# is Linux's (/proc, pipe2, O_TMPFILE, renameat2, memrchr); a BSD or macOS
# port lists files of its own for compat/host_calls.h, and compat/last_byte.cpp
# where the C library has no memrchr. They go into vuex_core.
set(VUEX_COMPAT_POSIX compat/host_calls_linux.cpp compat/last_byte_linux.cpp)
set(VUEX_COMPAT_WINDOWS compat/last_byte.cpp)
set(VUEX_COMPAT_WEB compat/host_calls_web.cpp compat/last_byte.cpp)

# The web page's payload (base64 of a gzip member) is the program-file
# module's, but only the builder reads and writes pages: it goes into the
# builder's library. The deflate data inside (document/page_deflate.h) is
# zlib's, which the builder alone links (page_deflate.cpp), and node's zlib in
# the web build, whose builder runs only in the unit tests under node
# (page_deflate_web.cpp); the browser unpacks a page itself.
set(VUEX_PAGE_SOURCES document/program_page.cpp)
set(VUEX_PAGE_POSIX document/page_deflate.cpp)
set(VUEX_PAGE_WINDOWS document/page_deflate.cpp)
set(VUEX_PAGE_WEB document/page_deflate_web.cpp)

set(VUEX_PACK_SOURCES
    tools/atomic_file_common.cpp tools/encoding_hint.cpp tools/input_file.cpp tools/pack_build.cpp
    tools/pack_command_line.cpp tools/pack_commands.cpp tools/pack_emblem.cpp tools/pack_extract.cpp
    tools/pack_import.cpp tools/pack_info.cpp tools/pack_options.cpp tools/pack_text.cpp tools/progress_line.cpp
    tools/viewer_lookup.cpp)
set(VUEX_PACK_POSIX tools/atomic_file.cpp tools/character_sets.cpp tools/pack_files.cpp)
set(VUEX_PACK_WINDOWS tools/atomic_file_windows.cpp tools/character_sets_windows.cpp tools/pack_files_windows.cpp)
set(VUEX_PACK_WEB ${VUEX_PACK_POSIX})

# The libraries for one platform, POSIX, WINDOWS or WEB.
#
# The four subsystem folders are one library, vuex_core, because the design
# has them call each other both ways: the loader (document) opens the viewer,
# the viewer's commands search, copy and print (output), and those read the
# document and ask on the console (viewer); app starts it all, and its
# program context (app/program.h) is what every command works on. Four libraries would only be linked in a ring. The
# folders still divide the jobs. The platform layer lies beneath: its files
# (the _POSIX, _WINDOWS and _WEB lists) use the platform-free helpers, and the logic
# reaches them only through the seam headers above, never a host header. On
# POSIX the terminal is a library of its own (CMakeLists.txt), so that only the
# programs link ncursesw.
function(vuex_add_libraries platform)
  add_library(vuex_core STATIC
              ${VUEX_APP_SOURCES}
              ${VUEX_DOCUMENT_SOURCES} ${VUEX_DOCUMENT_${platform}} ${VUEX_COMPAT_${platform}}
              ${VUEX_VIEWER_SOURCES} ${VUEX_VIEWER_${platform}}
              ${VUEX_OUTPUT_SOURCES} ${VUEX_OUTPUT_${platform}})
  add_library(pack STATIC ${VUEX_PACK_SOURCES} ${VUEX_PAGE_SOURCES} ${VUEX_PAGE_${platform}} ${VUEX_PACK_${platform}})
  foreach(lib vuex_core pack)
    target_include_directories(${lib} PUBLIC ${CMAKE_SOURCE_DIR})
  endforeach()
  # The builder reads and writes program files as the viewer does, and shows
  # code page 437 as the viewer draws it.
  target_link_libraries(pack PUBLIC vuex_core)
endfunction()
