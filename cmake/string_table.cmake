# Writes the string table of res/kindling.rc as C++ for the Linux build, so
# that its texts are the Windows build's, number for number and word for word.
# Usage: cmake -DRC=<kindling.rc> -DOUT=<file.cpp> [-DWINDOW_TEXTS_ONLY=ON] -P string_table.cmake
# WINDOW_TEXTS_ONLY: only the two texts of windows a build without windows
# prints (the Windows console executable, which has its string table).
file(STRINGS "${RC}" lines)
set(body "")
set(inTable OFF)
set(dialog "")
foreach(line IN LISTS lines)
    if(line MATCHES "^STRINGTABLE")
        set(inTable ON)
    elseif(inTable AND line MATCHES "^END")
        set(inTable OFF)
    elseif(inTable AND line MATCHES "^[ \t]*(IDS_[A-Z0-9_]+)[ \t]+(\".*\")[ \t]*$")
        # The resource script's literals are C literals too.
        string(APPEND body "    {${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}},\n")
    elseif(line MATCHES "^(IDD_[A-Z_]+) DIALOGEX")
        set(dialog "${CMAKE_MATCH_1}")
    elseif(dialog STREQUAL "IDD_JAVA_EXCEPTION" AND line MATCHES "^CAPTION (\".*\")")
        set(caption "${CMAKE_MATCH_1}")
    elseif(line MATCHES "LTEXT[ \t]+(\"[^\"]*\"), IDC_DOWNLOAD_URL")
        set(url "${CMAKE_MATCH_1}")
    endif()
endforeach()
if(NOT body OR NOT url OR NOT caption)
    message(FATAL_ERROR "no string table, download link or exception caption in ${RC}")
endif()
if(WINDOW_TEXTS_ONLY)
    file(WRITE "${OUT}.tmp" "// Generated from kindling.rc; do not edit.
#include \"state/window_texts.h\"

const char kDownloadUrl[] = ${url};
const char kExceptionCaption[] = ${caption};
")
else()
    file(WRITE "${OUT}.tmp" "// Generated from kindling.rc; do not edit.
#include \"platform/posix/posix_support.h\"
#include \"resource.h\"
#include \"state/window_texts.h\"

const ResourceText kResourceTexts[] = {
${body}    {0, nullptr},
};
const char kDownloadUrl[] = ${url};
const char kExceptionCaption[] = ${caption};
")
endif()
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
