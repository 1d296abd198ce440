// Edits of the application manifest's text: the requested execution level
// and the DPI awareness. Everything else of the manifest stays as written.
#pragma once

#include <string>

namespace pack {

// level: asInvoker, highestAvailable or requireAdministrator.
bool SetExecutionLevel(std::string& manifest, const std::string& level, std::string& error);

// awareness: unaware, system, permonitor or permonitorv2; both the older
// dpiAware element and dpiAwareness are written, since each system reads one.
bool SetDpiAwareness(std::string& manifest, const std::string& awareness, std::string& error);

// The application's own assemblyIdentity version, four numbers.
bool SetAssemblyVersion(std::string& manifest, const std::string& version, std::string& error);

}  // namespace pack
