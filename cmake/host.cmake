# The host side: native unit tests of the portable core, the cross builds of
# the product and of the Wine test programs, and every test ctest runs.
enable_testing()
find_package(GTest REQUIRED)
# The tests and tools built here get the product's warnings too.
add_compile_options(-Wall -Wextra)

# The portable core over the in-memory fake seam, plain (for the JNI tests,
# whose JVM does not run under the sanitizers) and checked.
function(kindling_portable_core suffix)
    add_library(kindling_portable${suffix} STATIC ${KINDLING_PORTABLE_SOURCES} ${KINDLING_WIN32_TRANSPORT_SOURCES})
    target_include_directories(kindling_portable${suffix} PUBLIC
        src res "${KINDLING_JNI_INCLUDE}" "${KINDLING_JNI_INCLUDE}/linux")
    target_compile_options(kindling_portable${suffix} PRIVATE -Wall -Wextra ${ARGN})
    target_link_options(kindling_portable${suffix} INTERFACE ${ARGN})
    add_library(kindling_fake_platform${suffix} OBJECT ${KINDLING_FAKE_SEAM_SOURCES})
    target_include_directories(kindling_fake_platform${suffix} PUBLIC tests)
    target_link_libraries(kindling_fake_platform${suffix} PUBLIC kindling_portable${suffix} GTest::gtest)
    target_compile_options(kindling_fake_platform${suffix} PRIVATE ${ARGN})
    target_compile_definitions(kindling_fake_platform${suffix} PRIVATE
        KINDLING_RESOURCE_DIR="${CMAKE_SOURCE_DIR}/res")
    # The runtime search's platform halves over the fake: each program links one.
    foreach(half registry folder)
        string(TOUPPER "${half}" HALF)
        add_library(kindling_${half}${suffix} OBJECT ${KINDLING_JRE_${HALF}_SOURCES})
        target_link_libraries(kindling_${half}${suffix} PUBLIC kindling_portable${suffix})
        target_compile_options(kindling_${half}${suffix} PRIVATE -Wall -Wextra ${ARGN})
    endforeach()
endfunction()
kindling_portable_core("")
# The unit tests run under AddressSanitizer and UBSan, so a read of freed
# memory or a signed overflow fails the test that reaches it.
set(KINDLING_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
# GCC's bounds warnings misfire on the sanitizers' instrumented code; the
# plain build above keeps them.
kindling_portable_core(_checked ${KINDLING_SANITIZE} -Wno-array-bounds)

file(GLOB KINDLING_UNIT_TESTS CONFIGURE_DEPENDS
    tests/framework/*_test.cpp tests/state/*_test.cpp tests/launcher/*_test.cpp tests/config/*_test.cpp tests/jre/*_test.cpp
    tests/jre/win32/*_test.cpp tests/jvm/*_test.cpp tests/instance/*_test.cpp tests/splash/*_test.cpp)
add_executable(kindling_unit ${KINDLING_UNIT_TESTS})
target_include_directories(kindling_unit PRIVATE tests)
target_compile_options(kindling_unit PRIVATE ${KINDLING_SANITIZE})
target_link_libraries(kindling_unit PRIVATE kindling_registry_checked kindling_fake_platform_checked GTest::gtest_main)
add_test(NAME unit COMMAND kindling_unit)
# The launch logic under Linux's rules, with Linux's half of the runtime search.
file(GLOB KINDLING_UNIT_POSIX_TESTS CONFIGURE_DEPENDS tests/jre/posix/*_test.cpp)
add_executable(kindling_unit_posix ${KINDLING_UNIT_POSIX_TESTS})
target_include_directories(kindling_unit_posix PRIVATE tests)
target_compile_options(kindling_unit_posix PRIVATE ${KINDLING_SANITIZE})
target_link_libraries(kindling_unit_posix PRIVATE kindling_folder_checked kindling_fake_platform_checked
    GTest::gtest_main)
add_test(NAME unit_posix COMMAND kindling_unit_posix)

# The Linux product: the portable core on the POSIX seam, into dist/linux.
set(KINDLING_STRING_TABLE "${CMAKE_BINARY_DIR}/generated/string_table.cpp")
add_custom_command(OUTPUT "${KINDLING_STRING_TABLE}"
    COMMAND "${CMAKE_COMMAND}" -DRC=${CMAKE_SOURCE_DIR}/res/kindling.rc -DOUT=${KINDLING_STRING_TABLE}
        -P "${CMAKE_SOURCE_DIR}/cmake/string_table.cmake"
    DEPENDS res/kindling.rc cmake/string_table.cmake)
add_executable(kindling_linux
    ${KINDLING_PORTABLE_SOURCES} ${KINDLING_POSIX_SOURCES} "${KINDLING_STRING_TABLE}" src/launcher/posix_main.cpp
    src/framework/win32/runtime.cpp)
target_include_directories(kindling_linux PRIVATE src res "${KINDLING_JNI_INCLUDE}" "${KINDLING_JNI_INCLUDE}/linux")
target_compile_options(kindling_linux PRIVATE
    -Os -Wall -Wextra -fno-exceptions -fno-rtti -fno-threadsafe-statics
    -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections)
target_link_options(kindling_linux PRIVATE -static-libstdc++ -static-libgcc -s -Wl,--gc-sections -Wl,--as-needed)
target_link_libraries(kindling_linux PRIVATE ${CMAKE_DL_LIBS} pthread)
set_target_properties(kindling_linux PROPERTIES OUTPUT_NAME kindling
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_SOURCE_DIR}/dist/linux")

# Not a test: bench/startup.sh runs it and prints the figures.
add_executable(startup_linux bench/startup_linux.cpp)

# The POSIX seam itself, on real files and threads; with the hand-over's
# folder rules, whose transport file the core's NewInstanceTransport needs.
add_executable(kindling_posix_tests tests/platform/posix_platform_test.cpp ${KINDLING_POSIX_SEAM_SOURCES}
    src/platform/posix/rules_posix.cpp src/instance/posix/posix_rendezvous.cpp src/instance/posix/posix_transport.cpp
    "${KINDLING_STRING_TABLE}")
target_link_libraries(kindling_posix_tests PRIVATE kindling_portable GTest::gtest_main pthread)
add_test(NAME posix_platform COMMAND kindling_posix_tests)

# Cross builds, each its own CMake tree with the MinGW toolchain.
include(ExternalProject)
function(kindling_cross name arch variant part dist)
    ExternalProject_Add(${name}
        SOURCE_DIR "${CMAKE_SOURCE_DIR}"
        BINARY_DIR "${CMAKE_BINARY_DIR}/${name}"
        CMAKE_ARGS
            -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw.cmake
            -DKINDLING_MINGW_ARCH=${arch}
            -DKINDLING_MINGW_VARIANT=${variant}
            -DKINDLING_WINDOWS_PART=${part}
            -DKINDLING_DIST_DIR=${dist}
            -DCMAKE_BUILD_TYPE=Release
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        USES_TERMINAL_BUILD ON)
endfunction()

set(KINDLING_DIST "${CMAKE_SOURCE_DIR}/dist")
kindling_cross(product32 i686 win32 product "${KINDLING_DIST}/win32")
kindling_cross(product64 x86_64 win32 product "${KINDLING_DIST}/win64")
kindling_cross(winetests32 i686 posix tests "${CMAKE_BINARY_DIR}/winetests32")
kindling_cross(winetests64 x86_64 posix tests "${CMAKE_BINARY_DIR}/winetests64")

foreach(arch win32 win64)
    if(arch STREQUAL "win32")
        set(objdump i686-w64-mingw32-objdump)
    else()
        set(objdump x86_64-w64-mingw32-objdump)
    endif()
    # Both executables: the GUI one and its console twin; and kindling-pack.exe.
    add_test(NAME imports_${arch}
        COMMAND sh -c "\"$0\" $1 \"$2\" shell32.dll ole32.dll && \"$0\" $1 \"$3\" shell32.dll ole32.dll && \"$0\" $1 \"$4\""
            "${CMAKE_SOURCE_DIR}/tests/check-imports.sh" ${objdump} "${KINDLING_DIST}/${arch}/kindling.exe"
            "${KINDLING_DIST}/${arch}/kindlingc.exe" "${KINDLING_DIST}/${arch}/kindling-pack.exe")
endforeach()

# The real executable under Wine. A machine that cannot run an architecture
# reports those tests as skipped, never as passed.
set(KINDLING_WINE_PREFIXES "${CMAKE_BINARY_DIR}/wineprefix")
foreach(bits 32 64)
    set(arch win${bits})
    set(runner "${CMAKE_SOURCE_DIR}/tests/wine/run-wine" ${arch} "${KINDLING_WINE_PREFIXES}/${arch}"
        "${CMAKE_BINARY_DIR}/winetests${bits}/kindling_wine_tests.exe")
    add_test(NAME wine_${arch} COMMAND ${runner} --gtest_filter=-*CodePage932*:PackUnderWine.*)
    add_test(NAME wine_${arch}_cp932 COMMAND ${runner} --gtest_filter=*CodePage932*)
    add_test(NAME wine_${arch}_uidriver COMMAND "${CMAKE_SOURCE_DIR}/tests/wine/run-wine" ${arch}
        "${KINDLING_WINE_PREFIXES}/${arch}" "${CMAKE_BINARY_DIR}/winetests${bits}/uidriver_selftest.exe")
    # kindling-pack.exe and the executables it brands.
    add_test(NAME pack_wine_${arch} COMMAND ${runner} --gtest_filter=PackUnderWine.*)
    set_tests_properties(pack_wine_${arch} PROPERTIES
        ENVIRONMENT "KINDLING_PACK_FIXTURES=${CMAKE_SOURCE_DIR}/tests/pack/fixtures")
    set_tests_properties(wine_${arch}_cp932 PROPERTIES ENVIRONMENT "LC_ALL=ja_JP.UTF-8")
    set_tests_properties(wine_${arch} wine_${arch}_cp932 wine_${arch}_uidriver pack_wine_${arch} PROPERTIES
        SKIP_RETURN_CODE 77 RESOURCE_LOCK wine_${arch} TIMEOUT 900
        ENVIRONMENT_MODIFICATION "KINDLING_DIST=set:${KINDLING_DIST}/${arch}")
endforeach()

# The JNI code against the real Java VM, with Java fixtures compiled here.
find_program(KINDLING_JAVAC javac PATHS /usr/lib/jvm/java-17-openjdk-amd64/bin REQUIRED)
file(GLOB KINDLING_JNI_FIXTURES CONFIGURE_DEPENDS tests/jni/fixtures/fixtures/*.java)
set(KINDLING_JNI_CLASSES "${CMAKE_BINARY_DIR}/jni-classes")
add_custom_command(OUTPUT "${KINDLING_JNI_CLASSES}/fixtures/App.class"
    COMMAND "${KINDLING_JAVAC}" --release 17 -d "${KINDLING_JNI_CLASSES}" ${KINDLING_JNI_FIXTURES}
    DEPENDS ${KINDLING_JNI_FIXTURES})
add_custom_target(jni_fixtures ALL DEPENDS "${KINDLING_JNI_CLASSES}/fixtures/App.class")

add_executable(kindling_jni_tests
    tests/jni/jni_main.cpp tests/jni/jni_scenarios.cpp tests/jni/jni_test.cpp)
target_include_directories(kindling_jni_tests PRIVATE tests)
target_link_libraries(kindling_jni_tests PRIVATE kindling_folder kindling_fake_platform ${CMAKE_DL_LIBS} pthread)
add_dependencies(kindling_jni_tests jni_fixtures)

# dist/linux/kindling end to end, with its Java probe compiled here for the oldest JDK.
set(KINDLING_PROBE_CLASSES "${CMAKE_BINARY_DIR}/probe-classes")
file(GLOB KINDLING_PROBE_SOURCES CONFIGURE_DEPENDS tests/linux/fixtures/*.java)
add_custom_command(OUTPUT "${KINDLING_PROBE_CLASSES}/Probe.class"
    COMMAND "${KINDLING_JAVAC}" --release 17 -d "${KINDLING_PROBE_CLASSES}" ${KINDLING_PROBE_SOURCES}
    DEPENDS ${KINDLING_PROBE_SOURCES})
add_custom_target(probe_classes ALL DEPENDS "${KINDLING_PROBE_CLASSES}/Probe.class")
# A two-module application as jars: the application's names its main class.
get_filename_component(KINDLING_JDK_BIN "${KINDLING_JAVAC}" DIRECTORY)
set(KINDLING_PROBE_MODULES "${CMAKE_BINARY_DIR}/probe-modules")
file(GLOB_RECURSE KINDLING_MODULE_SOURCES CONFIGURE_DEPENDS tests/linux/modules/*.java)
add_custom_command(OUTPUT "${KINDLING_PROBE_MODULES}/com.acme.app.jar"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${KINDLING_PROBE_MODULES}"
    COMMAND "${KINDLING_JAVAC}" --release 17 -d "${KINDLING_PROBE_MODULES}/classes"
        --module-source-path "${CMAKE_SOURCE_DIR}/tests/linux/modules" -m com.acme.app,com.acme.util
    COMMAND "${KINDLING_JDK_BIN}/jar" --create --file "${KINDLING_PROBE_MODULES}/com.acme.util.jar"
        -C "${KINDLING_PROBE_MODULES}/classes/com.acme.util" .
    COMMAND "${KINDLING_JDK_BIN}/jar" --create --file "${KINDLING_PROBE_MODULES}/com.acme.app.jar"
        --main-class com.acme.Main -C "${KINDLING_PROBE_MODULES}/classes/com.acme.app" .
    DEPENDS ${KINDLING_MODULE_SOURCES})
add_custom_target(probe_modules ALL DEPENDS "${KINDLING_PROBE_MODULES}/com.acme.app.jar")
add_executable(kindling_linux_tests tests/linux/linux_launcher_test.cpp tests/linux/fast_start_test.cpp)
target_include_directories(kindling_linux_tests PRIVATE tests)
target_link_libraries(kindling_linux_tests PRIVATE GTest::gtest_main)
add_dependencies(kindling_linux_tests probe_classes probe_modules kindling_linux)

# Every JDK installed under /usr/lib/jvm: Debian's 17 always, newer ones when present.
file(GLOB KINDLING_LIBJVMS /usr/lib/jvm/*/lib/server/libjvm.so)
set(seen_jvms "")
foreach(libjvm ${KINDLING_LIBJVMS})
    get_filename_component(real "${libjvm}" REALPATH)
    if(real IN_LIST seen_jvms)
        continue()
    endif()
    list(APPEND seen_jvms "${real}")
    string(REGEX REPLACE "^/usr/lib/jvm/([^/]+)/.*" "\\1" jdk "${libjvm}")
    add_test(NAME jni_${jdk} COMMAND kindling_jni_tests)
    set_tests_properties(jni_${jdk} PROPERTIES
        ENVIRONMENT "KINDLING_LIBJVM=${real};KINDLING_JNI_CLASSES=${KINDLING_JNI_CLASSES}" TIMEOUT 600)
    add_test(NAME linux_${jdk} COMMAND kindling_linux_tests)
    set_tests_properties(linux_${jdk} PROPERTIES TIMEOUT 600 ENVIRONMENT
        "KINDLING_TEST_JDK=/usr/lib/jvm/${jdk};KINDLING_EXE=${CMAKE_SOURCE_DIR}/dist/linux/kindling;KINDLING_PROBE_CLASSES=${KINDLING_PROBE_CLASSES};KINDLING_PROBE_MODULES=${KINDLING_PROBE_MODULES}")
endforeach()

# Benchmarks: they print figures, never fail a build or a test.
add_executable(bench_splitters bench/splitters.cpp)
target_include_directories(bench_splitters PRIVATE tests)
target_link_libraries(bench_splitters PRIVATE kindling_folder kindling_fake_platform)

# kindling-pack for Linux, into dist/linux.
add_executable(kindling_pack ${KINDLING_PACK_SOURCES} src/pack/pack_main.cpp src/pack/posix/pack_rules_posix.cpp
    src/platform/posix/text_posix.cpp src/platform/posix/rules_posix.cpp)
target_include_directories(kindling_pack PRIVATE src res)
target_compile_options(kindling_pack PRIVATE -Os -Wall -Wextra -ffunction-sections -fdata-sections)
target_link_options(kindling_pack PRIVATE -static-libstdc++ -static-libgcc -s -Wl,--gc-sections)
set_target_properties(kindling_pack PROPERTIES OUTPUT_NAME kindling-pack
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_SOURCE_DIR}/dist/linux")

# kindling-pack's edits natively, under the sanitizers; then the tool on the
# real executables, read back by icoutils, objdump, windres and osslsigncode.
add_executable(kindling_pack_unit tests/pack/pack_edits_test.cpp ${KINDLING_PACK_SOURCES}
    src/pack/posix/pack_rules_posix.cpp src/platform/posix/text_posix.cpp src/platform/posix/rules_posix.cpp)
target_include_directories(kindling_pack_unit PRIVATE src res tests)
target_compile_options(kindling_pack_unit PRIVATE ${KINDLING_SANITIZE})
target_link_options(kindling_pack_unit PRIVATE ${KINDLING_SANITIZE})
target_compile_definitions(kindling_pack_unit PRIVATE KINDLING_RESOURCE_DIR="${CMAKE_SOURCE_DIR}/res")
target_link_libraries(kindling_pack_unit PRIVATE GTest::gtest_main)
add_test(NAME pack_edits COMMAND kindling_pack_unit)

add_executable(kindling_pack_tests tests/pack/pack_tool_test.cpp)
target_link_libraries(kindling_pack_tests PRIVATE GTest::gtest_main)
add_dependencies(kindling_pack_tests kindling_pack)
foreach(group Brand Sign Refuse Check)
    string(TOLOWER "${group}" name)
    add_test(NAME pack_${name} COMMAND kindling_pack_tests --gtest_filter=Pack${group}.*)
    set_tests_properties(pack_${name} PROPERTIES ENVIRONMENT
        "KINDLING_PACK=${CMAKE_SOURCE_DIR}/dist/linux/kindling-pack;KINDLING_DIST=${KINDLING_DIST};KINDLING_PACK_FIXTURES=${CMAKE_SOURCE_DIR}/tests/pack/fixtures")
endforeach()
