# The Windows side: the product, or (KINDLING_WINDOWS_PART=tests) the
# programs that run under Wine.
enable_language(RC)
set(KINDLING_WINDOWS_PART "product" CACHE STRING "product or tests")
set(KINDLING_DIST_DIR "${CMAKE_BINARY_DIR}/dist" CACHE PATH "where the product goes")

if(KINDLING_WINDOWS_PART STREQUAL "product")
    # One executable of the launcher: kindling (GUI) or kindlingc (console).
    function(kindling_executable name subsystem)
        set(sources ${KINDLING_PORTABLE_SOURCES} ${ARGN} src/framework/win32/runtime.cpp src/launcher/win_main.cpp
            res/kindling.rc)
        if(subsystem STREQUAL "console")
            add_executable(${name} ${sources})
            target_compile_definitions(${name} PRIVATE KINDLING_CONSOLE)
        else()
            add_executable(${name} WIN32 ${sources})
        endif()
        target_include_directories(${name} PRIVATE src res src/jvm/win32 "${KINDLING_JNI_INCLUDE}")
        target_compile_options(${name} PRIVATE
            -Oz -Wall -Wextra -fno-exceptions -fno-rtti -fno-threadsafe-statics
            -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections)
        target_link_options(${name} PRIVATE
            -static -static-libgcc -static-libstdc++ -s -Wl,--gc-sections)
        # Our own entry point (win_main.cpp) instead of the C runtime's
        # start-up; a call that would need its pseudo-relocations fails the link.
        if(KINDLING_MINGW_ARCH STREQUAL "i686")
            set(entry _KindlingStart)
        else()
            set(entry KindlingStart)
        endif()
        target_link_options(${name} PRIVATE -nostartfiles -Wl,-e,${entry} -Wl,--disable-runtime-pseudo-reloc)
        # shell32 and ole32 are loaded on first use by the rare paths that need them.
        target_link_libraries(${name} PRIVATE comctl32)
        set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${KINDLING_DIST_DIR}")
    endfunction()
    kindling_executable(kindling WIN32 ${KINDLING_WIN32_SOURCES})
    # The console executable prints two texts of windows it does not have.
    set(KINDLING_WINDOW_TEXTS "${CMAKE_BINARY_DIR}/generated/window_texts.cpp")
    add_custom_command(OUTPUT "${KINDLING_WINDOW_TEXTS}"
        COMMAND "${CMAKE_COMMAND}" -DRC=${CMAKE_SOURCE_DIR}/res/kindling.rc -DOUT=${KINDLING_WINDOW_TEXTS}
            -DWINDOW_TEXTS_ONLY=ON -P ${CMAKE_SOURCE_DIR}/cmake/string_table.cmake
        DEPENDS res/kindling.rc cmake/string_table.cmake)
    kindling_executable(kindlingc console ${KINDLING_WIN32_CONSOLE_SOURCES} "${KINDLING_WINDOW_TEXTS}")
    # windres does not report the files the script pulls in: an edited manifest must rebuild it.
    set_source_files_properties(res/kindling.rc PROPERTIES
        OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/res/kindling.manifest;${CMAKE_SOURCE_DIR}/res/kindling.ico")
    # kindling-pack, the branding tool: a console program beside the launchers.
    add_executable(kindling_pack ${KINDLING_PACK_SOURCES} src/pack/pack_main.cpp src/pack/win32/pack_rules_win32.cpp
        src/platform/win32/text_win32.cpp src/platform/win32/rules_win32.cpp)
    target_include_directories(kindling_pack PRIVATE src res)
    target_compile_options(kindling_pack PRIVATE -Os -Wall -Wextra -ffunction-sections -fdata-sections)
    # wmain: the arguments arrive as UTF-16, whatever the code page.
    target_link_options(kindling_pack PRIVATE -municode -static -static-libgcc -static-libstdc++ -s -Wl,--gc-sections)
    set_target_properties(kindling_pack PROPERTIES OUTPUT_NAME kindling-pack
        RUNTIME_OUTPUT_DIRECTORY "${KINDLING_DIST_DIR}")
else()
    include(cmake/wine_tests.cmake)
endif()
