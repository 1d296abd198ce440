// The runtimes a search found and did not take, and why: the trace has each
// as it happens; the missing-runtime message names the few that matter most.
#pragma once

#include "framework/kstring.h"
#include "state/launch_state.h"

// The bound a version fails; the version must be outside them.
PassOverReason BoundsReason(const RuntimeChoice& runtime, const JavaVersion& version);
// Notes one runtime home; a home noted already keeps its first reason.
void NotePassedOver(const RuntimeChoice& runtime, PassOverReason reason, const String& home,
                    const JavaVersion& version, unsigned machine = 0);
// The lines under the missing-runtime message, most telling reason first, at
// most kPassedOverShown of them; empty when nothing was passed over.
constexpr int kPassedOverShown = 5;
String PassedOverText(const RuntimeChoice& runtime);
