/*
 * Keeps one hidden component that holds the save request flag, the time of the last save and the
 * two handler lists. The static calls change that state through Ensure or Instance; the
 * component's own callbacks act on it. LateUpdate checks the interval before Flush, while pause
 * and quit flush without looking at it and then call their handlers.
 */
#include "game/cloud/sync/CloudSaveLifecycleDispatcher.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/prefs/PreferenceStore.h"

namespace tarn::authcloudsave {

namespace {

struct DispatcherSlot {
  engine::Ref<CloudSaveLifecycleDispatcher> instance;
};

void AddOnce(std::vector<CloudSaveLifecycleDispatcher::Callback>& list,
             const CloudSaveLifecycleDispatcher::Callback& handler) {
  // Pointers are compared, not the functions behind them: two wrappers around the same function
  // count as two handlers. To unregister, a caller must keep the pointer it registered.
  if (handler && std::find(list.begin(), list.end(), handler) == list.end()) list.push_back(handler);
}

void RemoveFrom(std::vector<CloudSaveLifecycleDispatcher::Callback>& list,
                const CloudSaveLifecycleDispatcher::Callback& handler) {
  if (handler) std::erase(list, handler);
}

}  // namespace

CloudSaveLifecycleDispatcher* CloudSaveLifecycleDispatcher::Instance() {
  if (engine::Application::Current() == nullptr) return nullptr;
  return engine::Statics<DispatcherSlot>().instance.Get();
}

CloudSaveLifecycleDispatcher& CloudSaveLifecycleDispatcher::Ensure() {
  if (CloudSaveLifecycleDispatcher* live = Instance()) return *live;
  engine::GameObject* holder = engine::GameObject::Create("CloudSaveLifecycleDispatcher");
  holder->SetHideFlags(engine::HideFlags::HideAndDontSave);
  engine::DontDestroyOnLoad(holder);
  auto* dispatcher = holder->AddComponent<CloudSaveLifecycleDispatcher>();
  // Later calls find this component through the slot; a second one would split the handlers and
  // the request flag between them.
  engine::Statics<DispatcherSlot>().instance = dispatcher;
  return *dispatcher;
}

void CloudSaveLifecycleDispatcher::RequestPreferenceSave() {
  engine::Application* app = engine::Application::Current();
  // Outside a running application there is no store to save.
  if (app == nullptr) return;
  // While quitting no frame follows: save now rather than make a dispatcher.
  if (app->isQuitting() && Instance() == nullptr) {
    engine::PlayerPrefs::Save();
    return;
  }
  Ensure().saveRequested_ = true;
}

void CloudSaveLifecycleDispatcher::Register(const Callback& onPaused, const Callback& onQuit) {
  CloudSaveLifecycleDispatcher& dispatcher = Ensure();
  AddOnce(dispatcher.pauseHandlers_, onPaused);
  AddOnce(dispatcher.quitHandlers_, onQuit);
}

void CloudSaveLifecycleDispatcher::Unregister(const Callback& onPaused, const Callback& onQuit) {
  // Instance rather than Ensure, so that unregistering never creates a dispatcher.
  CloudSaveLifecycleDispatcher* dispatcher = Instance();
  if (dispatcher == nullptr) return;
  RemoveFrom(dispatcher->pauseHandlers_, onPaused);
  RemoveFrom(dispatcher->quitHandlers_, onQuit);
}

void CloudSaveLifecycleDispatcher::LateUpdate() {
  // The last save time starts at minus infinity, so a first request is saved at the next
  // LateUpdate. After a save at 12.0 s, a request made at 13.0 s waits for the first LateUpdate at
  // 17.0 s or later.
  if (engine::Time::realtimeSinceStartupAsDouble() - lastSaveTime_ >= MinSaveIntervalSeconds) Flush();
}

void CloudSaveLifecycleDispatcher::Flush() {
  if (!saveRequested_) return;
  saveRequested_ = false;
  // Saves forced by a pause count too, so the 5 s run from them as well.
  lastSaveTime_ = engine::Time::realtimeSinceStartupAsDouble();
  engine::PlayerPrefs::Save();
}

void CloudSaveLifecycleDispatcher::OnApplicationPause(bool paused) {
  if (!paused) return;
  Flush();
  CallEach(pauseHandlers_);
}

void CloudSaveLifecycleDispatcher::OnApplicationQuit() {
  Flush();
  CallEach(quitHandlers_);
}

void CloudSaveLifecycleDispatcher::CallEach(const std::vector<Callback>& handlers) {
  // A copy: a handler may register or unregister others.
  const std::vector<Callback> copy = handlers;  // NOLINT(performance-unnecessary-copy-initialization)
  // A handler removed during this round is still called in it, and one added waits for the next.
  // An empty function is skipped, as calling it would throw.
  for (const Callback& handler : copy)
    if (handler && *handler) (*handler)();
}

}  // namespace tarn::authcloudsave
