/*
 * Keeps one start time for the current ad: Begin sets it, End makes it negative, and IsShowing
 * measures the real time elapsed since then.
 */
#include "game/remote/analytics/AdPresentation.h"

#include "engine/core/Application.h"
#include "engine/core/Time.h"

namespace tarn {

void AdPresentation::Begin() { engine::Statics<State>()._startedAt = engine::Time::realtimeSinceStartup(); }

void AdPresentation::End() { engine::Statics<State>()._startedAt = -1.0f; }

bool AdPresentation::IsShowing() {
  const float startedAt = engine::Statics<State>()._startedAt;
  return startedAt >= 0.0f && engine::Time::realtimeSinceStartup() - startedAt < MaxShowSeconds;
}

}  // namespace tarn
