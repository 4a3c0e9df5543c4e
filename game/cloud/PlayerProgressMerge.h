#pragma once

// The merge of two copies of the player-progress record ("PlayerProgress") that moved
// apart on two devices. Quest progress is a set of counters, so both devices' gains
// count: per quest record (by ID) the score adds from the shared copy, the reward use
// counts likewise, flags stay set, the attempt count and the last play day take the
// larger. A record on one side only is kept. Everything else (the launch counters,
// the assigned reward, members this build does not know) comes from the newer copy.
// The merge works on the JSON text, so members it does not touch travel as written.

#include "game/cloud/sync/IPreferenceCloudSyncMerger.h"

namespace tarn {

// NotHandled when a side cannot be read (not a JSON object, or its quest or reward
// lists malformed): the newer copy then wins whole. A base that cannot be read counts
// as none: each counter keeps the larger side, as when the copies share no history.
authcloudsave::PreferenceCloudSyncMergeOutcome MergePlayerProgress(
    const authcloudsave::PreferenceCloudSyncConflict& conflict);

}  // namespace tarn
