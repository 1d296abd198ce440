# The Windows side: the product, or (KINDLING_WINDOWS_PART=tests) the
# programs that run under Wine.
enable_language(RC)
set(KINDLING_WINDOWS_PART "product" CACHE STRING "product or tests")
set(KINDLING_DIST_DIR "${CMAKE_BINARY_DIR}/dist" CACHE PATH "where the product goes")

if(KINDLING_WINDOWS_PART STREQUAL "product")
    add_executable(kindling WIN32
        ${KINDLING_PORTABLE_SOURCES}
        ${KINDLING_WIN32_SOURCES}
        src/framework/win32/runtime.cpp
        src/launcher/win_main.cpp
        res/kindling.rc)
    target_include_directories(kindling PRIVATE src res src/jvm/win32 "${KINDLING_JNI_INCLUDE}")
    # windres does not report the files the script pulls in: an edited manifest must rebuild it.
    set_source_files_properties(res/kindling.rc PROPERTIES
        OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/res/kindling.manifest;${CMAKE_SOURCE_DIR}/res/kindling.ico")
    target_compile_options(kindling PRIVATE
        -Os -Wall -Wextra -fno-exceptions -fno-rtti -fno-threadsafe-statics
        -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections)
    target_link_options(kindling PRIVATE
        -static -static-libgcc -static-libstdc++ -s -Wl,--gc-sections)
    # i686: our own entry point (win_main.cpp) instead of the C runtime's
    # start-up, 5.6 KB of the exe with the size goal. The x86_64 build keeps
    # the runtime's: started without it, a call the linker left to the
    # pseudo-relocations faulted under Wine, which is not understood yet.
    if(KINDLING_MINGW_ARCH STREQUAL "i686")
        target_compile_definitions(kindling PRIVATE KINDLING_OWN_ENTRY)
        target_link_options(kindling PRIVATE -nostartfiles -Wl,-e,_KindlingStart)
    endif()
    # shell32 and ole32 are loaded on first use by the rare paths that need them.
    target_link_libraries(kindling PRIVATE comctl32)
    set_target_properties(kindling PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${KINDLING_DIST_DIR}")
else()
    include(cmake/wine_tests.cmake)
endif()
