// The INI file beside the executable: where it is, how a value is read, and
// the keys the prepare phase takes into the launcher.
#pragma once

#include "framework/kstring.h"

struct LaunchState;

// Sections and keys, spelled as in the file.
namespace ini {
constexpr const char* kRuntimeSection = "Java Runtime Environment";
constexpr const char* kApplicationSection = "Application";
constexpr const char* kDisplaySection = "Display";
constexpr const char* kClassPathSection = "Class Path";

constexpr const char* kMinimumVersion = "Minimum Version";
constexpr const char* kMaximumVersion = "Maximum Version";
constexpr const char* kPreferredVersions = "Preferred versions";
constexpr const char* kJrePath = "JRE Path";
constexpr const char* kJvmType = "JVM Type";
constexpr const char* kJvmSource = "JVM Source";
constexpr const char* kMainClass = "Main Class";
constexpr const char* kMainModule = "Main Module";
constexpr const char* kSystemPath = "System Path";
constexpr const char* kLibraryPath = "Library Path";
constexpr const char* kVmParameters = "Virtual Machine Parameters";
constexpr const char* kClassPath = "Class Path";
constexpr const char* kModulePath = "Module Path";
constexpr const char* kApplicationType = "Application Type";
constexpr const char* kSingleInstance = "Single Instance";
constexpr const char* kFailureCheck = "Failure Check";
constexpr const char* kOverrideWorkingDir = "Override WorkingDir";
constexpr const char* kOutputFile = "Output File";
constexpr const char* kErrorFile = "Error File";
constexpr const char* kSplashScreen = "Splash Screen";
constexpr const char* kSplashScreenShadow = "Splash Screen Shadow";
constexpr const char* kSplashScreenAutoClose = "Splash Screen Auto Close";
constexpr const char* kFastStart = "Fast Start";

// The variables the launcher sets for the INI's references and the application.
constexpr const char* kExeDirVariable = "KP_EXE_DIR";
constexpr const char* kExePathVariable = "KP_EXE_PATH";
}  // namespace ini

// Full path of the executable; on failure box 202 with 208 has been shown.
bool GetModulePath(const LaunchState& launcher, String& path);
// KP_EXE_DIR (the executable's folder, without a trailing separator) and
// KP_EXE_PATH in the environment, for the INI's %NAME% references, the
// application and the processes it starts.
void PublishExecutableLocation(const String& modulePath);
// A key that is not expanded otherwise (JRE Path, Output File, Error File,
// Splash Screen) with %KP_EXE_DIR% and %KP_EXE_PATH% expanded, and only those.
String ExpandExecutableLocation(const String& value);
// The configuration file's path: the executable's with its extension replaced
// by "ini", or ".ini" appended when the file name has none.
bool GetIniPath(const LaunchState& launcher, String& path);
String IniPathFor(const String& modulePath);
// A value of any length; empty when the file, section or key is missing.
String ReadIniValue(const String& path, const char* section, const char* key);
// Main Class and Main Module as java's -m takes them: "module/class" in
// either key, or the module alone with its class from its descriptor (class
// left empty). A Main Class with one "/" and a "." after it is the module
// form; "com/example/App" and "pkg/App" stay class names. The class comes
// back with "." turned into "/".
void SplitMainModule(String& mainClass, String& mainModule);
// Fills the launcher's configuration fields; false ends the launch.
bool ReadConfiguration(LaunchState& launcher);
