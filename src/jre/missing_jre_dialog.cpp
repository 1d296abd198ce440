/*
 * Builds the required-version phrase of the missing-runtime message and checks a folder picked in
 * the dialog, so OK is enabled only when that folder holds a library this build can load.
 */
#include "jre/missing_jre_dialog.h"

#include "jre/runtime_layout.h"
#include "jre/runtime_search.h"
#include "state/java_version.h"
#include "state/launch_state.h"
#include "state/messages.h"

String RequiredVersionText(const RuntimeChoice& runtime) {
    const JavaVersion& minimum = runtime.minimumVersion;
    const JavaVersion& maximum = runtime.maximumVersion;
    bool minimumOpen = IsOpenVersionBound(minimum);
    bool maximumOpen = IsOpenVersionBound(maximum);
    String low = FormatJavaVersion(minimum);
    String high = FormatJavaVersion(maximum);
    // One phrase per case: both bounds open asks for the latest, one open bound names the other,
    // equal bounds name an exact version, and anything else names the range.
    if (minimumOpen && maximumOpen) return LoadTextResource(IDS_VERSION_LATEST);
    if (minimumOpen) {
        FormatArg args[] = {high};
        return FormatTextResource(IDS_VERSION_MAX, args, 1);
    }
    if (maximumOpen) {
        FormatArg args[] = {low};
        return FormatTextResource(IDS_VERSION_MIN, args, 1);
    }
    if (JavaVersionsEqual(minimum, maximum)) {
        FormatArg args[] = {low};
        return FormatTextResource(IDS_VERSION_EXACT, args, 1);
    }
    FormatArg args[] = {low, high};
    return FormatTextResource(IDS_VERSION_RANGE, args, 2);
}

bool MissingJreDialog::AcceptPickedFolder(const String& folder) {
    // An empty pick stays empty rather than becoming a bare separator; chosenFolder is what
    // AskUserForRuntime writes back to the ini file after OK.
    chosenFolder = folder.IsEmpty() ? folder : WithTrailingSeparator(folder);
    jvmLibraryPath = FindJvmLibrary(chosenFolder, jvmType);
    // A library this build cannot load is no pick at all.
    if (!jvmLibraryPath.IsEmpty() && IsOtherWordSize(jvmLibraryPath)) jvmLibraryPath.Empty();
    return !jvmLibraryPath.IsEmpty();
}
