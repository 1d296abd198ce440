// A branded copy of a launcher executable, made in memory: its icon group,
// version information and manifest replaced, everything else kept.
#pragma once

#include <string>
#include <vector>

#include "pack/icon_file.h"
#include "pack/version_info.h"

namespace pack {

// The launcher's icon group (res/resource.h), what Explorer shows.
constexpr uint16_t kAppIconGroup = 100;

struct Branding {
    std::vector<IconImage> icons;  // empty: the icon stays
    VersionEdits version;
    std::string executionLevel;    // empty: the manifest's stays
    std::string dpiAwareness;
};

struct BrandResult {
    std::string bytes;
    bool signatureRemoved = false;
};

// False, with error saying why, for a file that is not a launcher
// executable (not PE, another machine, cut short, no icon group or
// version information) or an edit it cannot take.
bool Brand(const std::string& exe, const Branding& branding, BrandResult& result, std::string& error);

}  // namespace pack
