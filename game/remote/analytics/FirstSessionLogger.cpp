/*
 * Forwards the application's focus and quit callbacks to FirebaseAnalytic as first-session events
 * and offers a cached lookup of the component.
 */
#include "game/remote/analytics/FirstSessionLogger.h"

#include "engine/core/Application.h"
#include "game/remote/analytics/FirebaseAnalytic.h"

namespace tarn {

namespace {

struct FirstSessionLoggerState {
  engine::Ref<FirstSessionLogger> instance;
};

}  // namespace

FirstSessionLogger* FirstSessionLogger::Instance() {
  auto& cached = engine::Statics<FirstSessionLoggerState>().instance;
  // Searches again whenever the cached reference is empty. The result is null when no such
  // component is found, so callers must check it.
  if (!cached) cached = engine::FindObjectOfType<FirstSessionLogger>();
  return cached.Get();
}

void FirstSessionLogger::OnApplicationFocus(bool hasFocus) {
  FirebaseAnalytic::FirstSessionEvent(hasFocus ? FirstSessionEventType::OnApplicationFocus
                                               : FirstSessionEventType::OnApplicationFocusFalse);
}

void FirstSessionLogger::OnApplicationQuit() {
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::OnApplicationOuit);
}

}  // namespace tarn
