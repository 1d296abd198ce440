# Sources shared by every build. The portable ones compile with the host g++
# as well; the Win32 ones only in the cross builds.
set(KINDLING_PORTABLE_SOURCES
    src/framework/kstring.cpp
    src/framework/string_list.cpp
    src/framework/format.cpp
    src/framework/utf8.cpp
    src/framework/ini_text.cpp
    src/framework/digest.cpp
    src/launcher/launcher.cpp
    src/launcher/command_line.cpp
    src/state/messages.cpp
    src/state/trace.cpp
    src/config/configuration.cpp
    src/state/java_version.cpp
    src/jre/runtime_search.cpp
    src/jre/runtime_layout.cpp
    src/jre/runtime_pool.cpp
    src/jre/passed_over.cpp
    src/jre/locate_runtime.cpp
    src/jre/missing_jre_dialog.cpp
    src/jvm/jvm_library.cpp
    src/jvm/vm_options.cpp
    src/jvm/fast_start.cpp
    src/jvm/vm_bytes.cpp
    src/jvm/jdk_java_options.cpp
    src/jvm/arg_files.cpp
    src/jvm/memory_sizes.cpp
    src/jvm/class_path.cpp
    src/jvm/vm_hooks.cpp
    src/jvm/java_strings.cpp
    src/jvm/vm_lifecycle.cpp
    src/jvm/main_thread.cpp
    src/jvm/main_module.cpp
    src/jvm/streams.cpp
    src/jvm/exception_report.cpp
    src/instance/instance_arguments.cpp
    src/instance/single_instance.cpp
    src/instance/instance_worker.cpp
    src/instance/instance_sync.cpp
    src/splash/splash.cpp
    src/splash/picture_header.cpp
    src/platform/win32/rules_win32.cpp
    src/platform/posix/rules_posix.cpp
)
# Each platform's half of the runtime search; a program links one. The
# registry's calls only the seam, so the host compiles it for the unit tests.
set(KINDLING_JRE_REGISTRY_SOURCES src/jre/win32/registered_runtimes.cpp)
set(KINDLING_JRE_FOLDER_SOURCES src/jre/posix/installed_runtimes_posix.cpp)
# What every Windows executable has.
set(KINDLING_WIN32_BASE_SOURCES
    ${KINDLING_JRE_REGISTRY_SOURCES}
    src/framework/win32/app_module.cpp
    src/platform/win32/text_win32.cpp
    src/platform/win32/files_win32.cpp
    src/platform/win32/process_win32.cpp
    src/platform/win32/registry_win32.cpp
    src/platform/win32/threads_win32.cpp
    src/platform/win32/sync_win32.cpp
    src/instance/win32/win32_rendezvous.cpp
    src/instance/win32/win32_transport.cpp
    src/framework/win32/on_demand.cpp
)
# The windows of the GUI executable: boxes, dialogs, the splash.
set(KINDLING_WIN32_SOURCES
    ${KINDLING_WIN32_BASE_SOURCES}
    src/platform/win32/message_box_win32.cpp
    src/framework/win32/dialog.cpp
    src/framework/win32/hyperlink.cpp
    src/jre/win32/missing_jre_dialog_win32.cpp
    src/jvm/win32/java_exception_dialog_win32.cpp
    src/framework/win32/dialog_resize.cpp
    src/framework/win32/folder_picker.cpp
    src/framework/win32/window.cpp
    src/splash/win32/splash_picture.cpp
    src/splash/win32/splash_window.cpp
)
# Without windows, every text goes to the standard error: Linux and the
# Windows console executable.
set(KINDLING_CONSOLE_SOURCES
    src/splash/console/splash_console.cpp
    src/jre/console/missing_jre_console.cpp
    src/jvm/console/java_exception_report_console.cpp
)
set(KINDLING_WIN32_CONSOLE_SOURCES
    ${KINDLING_WIN32_BASE_SOURCES}
    ${KINDLING_CONSOLE_SOURCES}
    src/platform/win32/message_box_console_win32.cpp
)
# The in-memory seam of the native tests and the fuzz targets, split by
# concern as the real ones are.
set(KINDLING_FAKE_SEAM_SOURCES
    tests/support/fake_platform.cpp
    tests/support/fake_text.cpp
    tests/support/fake_files.cpp
    tests/support/fake_process.cpp
    tests/support/fake_registry.cpp
    tests/support/fake_threads.cpp
    tests/support/fake_instance_support.cpp
)

# The JDK's jni.h, included from where the JDK installs it.
find_path(KINDLING_JNI_INCLUDE jni.h
    PATHS /usr/lib/jvm/java-17-openjdk-amd64/include /usr/lib/jvm/default-java/include
    NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT KINDLING_JNI_INCLUDE)
    message(FATAL_ERROR "jni.h not found: install openjdk-17-jdk-headless")
endif()
# The POSIX seam, also what the posix_platform tests link.
set(KINDLING_POSIX_SEAM_SOURCES
    src/platform/posix/text_posix.cpp
    src/platform/posix/files_posix.cpp
    src/platform/posix/process_posix.cpp
    src/platform/posix/registry_posix.cpp
    src/platform/posix/threads_posix.cpp
    src/platform/posix/sync_posix.cpp
)
set(KINDLING_POSIX_SOURCES
    ${KINDLING_POSIX_SEAM_SOURCES}
    src/instance/posix/posix_transport.cpp
    src/instance/posix/posix_rendezvous.cpp
    ${KINDLING_CONSOLE_SOURCES}
    ${KINDLING_JRE_FOLDER_SOURCES}
)
# The unit tests check the Windows hand-over on the fake seam as well.
set(KINDLING_WIN32_TRANSPORT_SOURCES src/instance/win32/win32_transport.cpp)
# kindling-pack, the branding tool beside the launcher: its own code and the
# launcher's INI reader and version parser, which --check reuses.
set(KINDLING_PACK_SOURCES
    src/pack/pe_file.cpp
    src/pack/resources.cpp
    src/pack/version_info.cpp
    src/pack/manifest_edit.cpp
    src/pack/icon_file.cpp
    src/pack/brand.cpp
    src/pack/ini_check.cpp
    src/pack/pack_files.cpp
    src/framework/kstring.cpp
    src/framework/string_list.cpp
    src/framework/utf8.cpp
    src/framework/ini_text.cpp
    src/state/java_version.cpp
)
