/*
 * Windows values for the platform rules: backslash paths, semicolon lists, the Java runtime's DLL
 * and executable names, CRLF line ends, and lists that end at a null.
 */
#include "platform/platform_rules.h"

const os::PlatformRules kWin32Rules = {
    '\\',
    ';',
    "Path",
    "bin\\java.dll",
    "jre\\",
    {"bin\\server\\jvm.dll", nullptr},
    {"bin\\client\\jvm.dll", "bin\\classic\\jvm.dll", "bin\\hotspot\\jvm.dll", nullptr},
    "bin\\",
    "\\jvm.dll",
    nullptr,
    "lib\\jvm.cfg",
    nullptr,
    "bin\\javac.exe",
    false,
    true,
    "\r\n",
    nullptr,
    "runtime\\",
    {{"LOCALAPPDATA", "Kindling\\cache"}, {nullptr, nullptr}},
    "bin\\javaw.exe",
};
