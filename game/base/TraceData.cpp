/*
 * Looks maps up by linear scan, returning a pointer into Traces or null; growing the vector can
 * invalidate it.
 */
#include "game/base/TraceData.h"

namespace tarn {

TraceSettings* TraceData::Find(tarn::TraceName name) {
  for (TraceSettings& trace : Traces)
    if (trace.TraceName == name) return &trace;
  return nullptr;
}

TraceSettings* TraceData::FindByScene(int sceneIndex) {
  for (TraceSettings& trace : Traces)
    if (trace.SceneIndex == sceneIndex) return &trace;
  return nullptr;
}

}  // namespace tarn
