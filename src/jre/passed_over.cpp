/*
 * Records the runtime homes a search skipped, each with its reason, and turns them into the lines
 * shown under the missing-runtime message. NotePassedOver appends to runtime.passedOver, and
 * PassedOverText later groups those entries by reason, builds each reason's words with ReasonText
 * and caps the list at kPassedOverShown.
 */
#include "jre/passed_over.h"

#include "jre/runtime_layout.h"
#include "platform/platform.h"
#include "state/messages.h"

namespace {

// Each reason's text by its number; the bound or word size it names comes first.
String ReasonText(const RuntimeChoice& runtime, const PassedOverRuntime& entry) {
    // Indexed by the reason's enum value, so this order must match PassOverReason's; a Server JVM
    // type swaps in its own no-VM text.
    static const unsigned kTexts[] = {IDS_REASON_NO_MAXIMUM, IDS_REASON_ABOVE_MAXIMUM, IDS_REASON_BELOW_MINIMUM,
                                      IDS_REASON_NO_VM,      IDS_REASON_WORD_SIZE,     IDS_REASON_JVM_SOURCE};
    PassOverReason reason = entry.reason;
    unsigned id = kTexts[static_cast<int>(reason)];
    if (reason == PassOverReason::NoVmOfType && runtime.jvmType == JvmType::Server) id = IDS_REASON_NO_SERVER_VM;
    // Above and below name the bound that was crossed; every other reason names the entry's word
    // size, and the header's default for that is 0.
    String named = reason == PassOverReason::AboveMaximum   ? FormatJavaVersion(runtime.maximumVersion)
                   : reason == PassOverReason::BelowMinimum ? FormatJavaVersion(runtime.minimumVersion)
                                                            : WordSizeText(entry.machine);
    String ours = WordSizeText(OwnMachine());
    FormatArg args[] = {named, ours};
    return FormatTextResource(id, args, 2);
}

}  // namespace

PassOverReason BoundsReason(const RuntimeChoice& runtime, const JavaVersion& version) {
    if (CompareJavaVersions(version, runtime.minimumVersion) < 0) return PassOverReason::BelowMinimum;
    // No Maximum Version (or none that parses) admits no versioned runtime: the common trap.
    return runtime.maximumVersion.partCount == 0 ? PassOverReason::NoMaximum : PassOverReason::AboveMaximum;
}

void NotePassedOver(const RuntimeChoice& runtime, PassOverReason reason, const String& home,
                    const JavaVersion& version, unsigned machine) {
    // The home is compared with its trailing separator added, so a home found both with and
    // without one is noted once and keeps its first reason.
    String normal = WithTrailingSeparator(home);
    for (int i = 0; i < runtime.passedOver.Count(); ++i) {
        if (SamePath(runtime.passedOver[i].home, normal)) return;
    }
    PassedOverRuntime entry;
    entry.reason = reason;
    entry.home = normal;
    entry.version = version;
    entry.machine = machine;
    runtime.passedOver.Append(entry);
}

String PassedOverText(const RuntimeChoice& runtime) {
    const Array<PassedOverRuntime>& all = runtime.passedOver;
    if (all.IsEmpty()) return String();
    String text = LoadTextResource(IDS_PASSED_OVER);
    int shown = 0;
    // By reason, then as found: each pass takes one reason's entries.
    for (int reason = 0; reason <= static_cast<int>(PassOverReason::OtherKind) && shown < kPassedOverShown; ++reason) {
        for (int i = 0; i < all.Count() && shown < kPassedOverShown; ++i) {
            if (static_cast<int>(all[i].reason) != reason) continue;
            String version = FormatJavaVersion(all[i].version), reasonText = ReasonText(runtime, all[i]);
            FormatArg args[] = {version, all[i].home, reasonText};
            text += '\n';
            text += FormatTextResource(IDS_PASSED_OVER_LINE, args, 3);
            ++shown;
        }
    }
    if (all.Count() > shown) {
        FormatArg args[] = {all.Count() - shown};
        text += '\n';
        text += FormatTextResource(IDS_PASSED_OVER_MORE, args, 1);
    }
    return text;
}
