/*
 * Loads the launcher's settings from the INI file beside the executable into LaunchState.
 * ReadConfiguration gets the module path and publishes KP_EXE_DIR and KP_EXE_PATH to the
 * environment. It then derives the INI path and reads each key through ReadIniValue, which retries
 * with a doubled buffer while a value may be cut. Small helpers turn text into typed fields, and
 * Main Class and Main Module are joined into the java command form before they are split. Both
 * failures show an error and return false.
 */
#include "config/configuration.h"

#include "platform/os_files.h"
#include "platform/os_process.h"
#include "state/launch_state.h"
#include "state/messages.h"
#include "state/trace.h"

namespace {

constexpr int kOpenLowerPart = 0;
constexpr int kOpenUpperPart = 65535;

// The text "any" sets all four parts to fill, so a minimum of "any" is 0 in every part and a
// maximum is 65535 in every part; other text goes to ParseJavaVersion with the same fill.
JavaVersion ReadVersionBound(const String& value, int fill) {
    JavaVersion version;
    if (value == "any") {
        for (int& part : version.parts) part = fill;
        version.partCount = 4;
    } else {
        // A failed parse stands too: an unparsable maximum admits no registered runtime.
        ParseJavaVersion(value, fill, version);
    }
    return version;
}

// Only the exact texts "server" and "favor_server" choose a type; empty or any other text gives
// Default.
JvmType JvmTypeFromText(const String& value) {
    if (value == "server") return JvmType::Server;
    if (value == "favor_server") return JvmType::FavorServer;
    return JvmType::Default;
}

// only_JRE and only_JDK clear otherKindAllowed and set one preference; the favor_ values keep the
// other kind allowed; empty keeps it allowed with no preference.
void ApplyJvmSource(LaunchState& launcher, const String& value) {
    launcher.runtime.otherKindAllowed = value.IsEmpty() || value == "favor_JRE" || value == "favor_JDK";
    launcher.runtime.jdkPreferred = value == "favor_JDK" || value == "only_JDK";
    launcher.runtime.jrePreferred = value == "favor_JRE" || value == "only_JRE";
}

}  // namespace

bool GetModulePath(const LaunchState& launcher, String& path) {
    unsigned long error = 0;
    if (os::ModuleFileName(path, error)) return true;
    ShowSystemError(launcher.splash.ownerWindow, IDS_MODULE_PATH_FAILED, static_cast<int>(error));
    return false;
}

void PublishExecutableLocation(const String& modulePath) {
    // The last separator of either kind ends the folder; with neither, last is -1 and KP_EXE_DIR
    // is set empty.
    int backslash = modulePath.ReverseFind('\\');
    int slash = modulePath.ReverseFind('/');
    int last = backslash > slash ? backslash : slash;
    // "C:\run.exe" gives "C:", so "%KP_EXE_DIR%\lib" is "C:\lib".
    os::SetEnvironment(ini::kExeDirVariable, modulePath.Left(last < 0 ? 0 : last).c_str());
    os::SetEnvironment(ini::kExePathVariable, modulePath.c_str());
}

String ExpandExecutableLocation(const String& value) {
    String result;
    int copied = 0;
    // Example: "%X%%KP_EXE_DIR%\a" skips "%X%", then the empty name between the second and third
    // %, then replaces KP_EXE_DIR, giving "%X%", the folder and "\a"; an unclosed % ends the scan
    // and the rest is copied unchanged.
    for (int open = value.Find('%'); open >= 0;) {
        int close = value.Find('%', open + 1);
        if (close < 0) break;
        String name = value.Mid(open + 1, close - open - 1), replacement;
        // Names match without regard to case, and a name is replaced only when the environment
        // holds it.
        bool ours = name.EqualsNoCase(ini::kExeDirVariable) || name.EqualsNoCase(ini::kExePathVariable);
        if (!ours || !os::ReadEnvironment(name.c_str(), replacement)) {
            // Kept as written; its closing % may open the next reference.
            open = close;
            continue;
        }
        result.Append(value.c_str() + copied, open - copied);
        result.Append(replacement);
        copied = close + 1;
        open = value.Find('%', copied);
    }
    result.Append(value.c_str() + copied, value.Length() - copied);
    return result;
}

String IniPathFor(const String& modulePath) {
    int backslash = modulePath.ReverseFind('\\');
    int slash = modulePath.ReverseFind('/');
    int nameStart = (backslash > slash ? backslash : slash) + 1;
    // Only a dot after the last separator counts: "C:\app.v1\run" becomes "C:\app.v1\run.ini", and
    // "C:\run.exe" becomes "C:\run.ini".
    int dot = modulePath.ReverseFind('.');
    if (dot >= nameStart) return modulePath.Left(dot + 1) + "ini";
    return modulePath + ".ini";
}

bool GetIniPath(const LaunchState& launcher, String& path) {
    String modulePath;
    if (!GetModulePath(launcher, modulePath)) return false;
    path = IniPathFor(modulePath);
    return true;
}

String ReadIniValue(const String& path, const char* section, const char* key) {
    String value;
    for (unsigned long size = 256;; size *= 2) {
        char* buffer = value.GetBuffer(static_cast<int>(size));
        // A failed allocation returns empty, as a missing key does.
        if (!buffer) return String();
        unsigned long length = os::ReadProfileValue(section, key, buffer, size, path.c_str());
        // The length is capped at size - 1, so ReleaseBuffer never marks past the buffer.
        value.ReleaseBuffer(static_cast<int>(length < size ? length : size - 1));
        // A full buffer may hold a cut value: read again with twice the room.
        if (length != size - 1) return value;
    }
}

void SplitMainModule(String& mainClass, String& mainModule) {
    int slash = mainModule.Find('/');
    if (slash >= 0) {
        // "module/class" in Main Module names both; Main Class is then not needed.
        mainClass = mainModule.Mid(slash + 1);
        mainModule = mainModule.Left(slash);
    } else if (mainModule.IsEmpty()) {
        slash = mainClass.Find('/');
        // A class of a named module always has a package: "pkg/App" is a class name.
        bool moduleForm = slash > 0 && mainClass.Find('/', slash + 1) < 0 && mainClass.Find('.', slash + 1) > slash;
        // Example: "app/com.ex.Main" gives module "app" and, after the replace below, class
        // "com/ex/Main"; a leading "/" (slash 0) or a second "/" keeps the whole text as the
        // class.
        if (moduleForm) {
            mainModule = mainClass.Left(slash);
            mainClass = mainClass.Mid(slash + 1);
        }
    }
    // This runs in every case, so a class given alone as "com.ex.Main" also comes back as
    // "com/ex/Main".
    mainClass.Replace('.', '/');
}

bool ReadConfiguration(LaunchState& launcher) {
    String modulePath;
    if (!GetModulePath(launcher, modulePath)) return false;
    // Before any key is read: every %NAME% of the INI may use them.
    PublishExecutableLocation(modulePath);
    String path = IniPathFor(modulePath);
    Trace("configuration: %s", path.c_str());
    const char* runtime = ini::kRuntimeSection;
    launcher.runtime.minimumVersion = ReadVersionBound(ReadIniValue(path, runtime, ini::kMinimumVersion), kOpenLowerPart);
    launcher.runtime.maximumVersion = ReadVersionBound(ReadIniValue(path, runtime, ini::kMaximumVersion), kOpenUpperPart);
    SplitPreferredVersions(ReadIniValue(path, runtime, ini::kPreferredVersions), ';',
                           launcher.runtime.preferredVersions);
    launcher.runtime.configuredJrePath = ExpandExecutableLocation(ReadIniValue(path, runtime, ini::kJrePath));
    launcher.runtime.jvmType = JvmTypeFromText(ReadIniValue(path, runtime, ini::kJvmType));
    ApplyJvmSource(launcher, ReadIniValue(path, runtime, ini::kJvmSource));

    launcher.vm.mainClass = ReadIniValue(path, runtime, ini::kMainClass);
    launcher.vm.mainModule = ReadIniValue(path, runtime, ini::kMainModule);
    // When both keys are empty, the launch ends here, before the Application keys are read.
    if (launcher.vm.mainClass.IsEmpty() && launcher.vm.mainModule.IsEmpty()) {
        Trace("no Main Class");
        ShowErrorText(LoadTextResource(IDS_NO_MAIN_CLASS), launcher.splash.ownerWindow);
        return false;
    }
    // As java's command line would name it, for the tools that read sun.java.command.
    String& command = launcher.vm.javaCommand;
    // The command is built before SplitMainModule, so it keeps the dots as written: module "app"
    // with class "com.ex.Main" gives "app/com.ex.Main", and a Main Module that already holds "/"
    // is used alone.
    command = launcher.vm.mainModule.IsEmpty() ? launcher.vm.mainClass : launcher.vm.mainModule;
    if (!launcher.vm.mainModule.IsEmpty() && command.Find('/') < 0 && !launcher.vm.mainClass.IsEmpty()) {
        command += '/';
        command += launcher.vm.mainClass;
    }
    SplitMainModule(launcher.vm.mainClass, launcher.vm.mainModule);
    if (!launcher.vm.mainModule.IsEmpty()) Trace("main module: %s", launcher.vm.mainModule.c_str());

    const char* application = ini::kApplicationSection;
    // "Yes" in any case enables the setting; empty or any other text disables it.
    launcher.app.failureCheck = ReadIniValue(path, application, ini::kFailureCheck).EqualsNoCase("Yes");
    launcher.app.overrideWorkingDir = ReadIniValue(path, application, ini::kOverrideWorkingDir).EqualsNoCase("Yes");
    launcher.vm.systemPath = ReadIniValue(path, runtime, ini::kSystemPath);
    launcher.vm.libraryPath = ReadIniValue(path, runtime, ini::kLibraryPath);
    return true;
}
