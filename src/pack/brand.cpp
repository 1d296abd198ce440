/*
 * Brands a launcher executable in memory. It parses the PE file, drops any signature and reads the
 * resource tree. It then rewrites the version information, the manifest and, when icons are given,
 * the icon group. Last it rebuilds the resource section at its old address and updates the
 * checksum; result holds bytes only when every step succeeds.
 */
#include "pack/brand.h"

#include "pack/manifest_edit.h"
#include "pack/pe_file.h"
#include "pack/resources.h"

namespace pack {

namespace {

constexpr uint16_t kVersionInfoId = 1;
constexpr uint16_t kManifestId = 1;

bool EditManifest(std::vector<Resource>& resources, const Branding& branding, std::string& error) {
    // With nothing to change, the manifest is not looked up, so a file without one passes.
    if (branding.executionLevel.empty() && branding.dpiAwareness.empty() && branding.version.version.empty())
        return true;
    Resource* manifest = FindResource(resources, kManifestType, kManifestId);
    if (!manifest) {
        // With only a version edit, a missing manifest is no error: the version goes into the
        // version information alone.
        if (branding.executionLevel.empty() && branding.dpiAwareness.empty()) return true;
        error = "the file has no application manifest";
        return false;
    }
    std::string text = manifest->data;
    if (!branding.executionLevel.empty() && !SetExecutionLevel(text, branding.executionLevel, error)) return false;
    if (!branding.dpiAwareness.empty() && !SetDpiAwareness(text, branding.dpiAwareness, error)) return false;
    if (!branding.version.version.empty() && !SetAssemblyVersion(text, branding.version.version, error)) return false;
    manifest->data = text;
    return true;
}

}  // namespace

bool Brand(const std::string& exe, const Branding& branding, BrandResult& result, std::string& error) {
    result = BrandResult();
    PeFile pe;
    if (!ParsePe(exe, pe, error)) return false;
    std::string signatureError;
    // The return value only says whether a signature was there; a failed removal shows in
    // signatureError.
    result.signatureRemoved = RemoveSignature(pe, signatureError);
    if (!signatureError.empty()) {
        error = signatureError;
        return false;
    }
    std::vector<Resource> resources;
    if (!ReadResources(pe, resources, error)) return false;
    Resource* group = FindResource(resources, kIconGroupType, kAppIconGroup);
    Resource* version = FindResource(resources, kVersionType, kVersionInfoId);
    if (!group || !version) {
        error = group ? "the file has no version information" : "the file has no application icon (group 100)";
        return false;
    }
    VersionNode info;
    if (!ParseVersionInfo(version->data, info, error) || !EditVersionInfo(info, branding.version, error)) return false;
    version->data = WriteVersionInfo(info);
    if (!EditManifest(resources, branding, error)) return false;
    if (!branding.icons.empty() && !ReplaceIconGroup(resources, kAppIconGroup, branding.icons, error)) return false;

    uint32_t address = pe.DirectoryAddress(kResourceDirectory);
    // The new section is built for the current resource directory's address, since the PE format's
    // resource entries hold addresses relative to the image.
    if (!ReplaceResourceSection(pe, BuildResources(resources, address), error)) return false;
    UpdateChecksum(pe);
    // Filled only here, after every edit has succeeded.
    result.bytes = pe.bytes;
    return true;
}

}  // namespace pack
