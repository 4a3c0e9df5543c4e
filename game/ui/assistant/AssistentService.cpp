/*
 * Connects the assistant to remote configuration and scene changes. Prepare subscribes to both;
 * RemoteComplete then creates and initialises the controller, and StartDialog passes it dialogs
 * from the scene's data. The controller and the data are checked before each use, since either can
 * be absent.
 */
#include "game/ui/assistant/AssistentService.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "game/remote/RemoteConfigService.h"
#include "game/ui/assistant/AssistentController.h"
#include "game/ui/assistant/AssistentData.h"

namespace tarn {

void AssistentService::Prepare() {
  data = AssistentData::Instance();
  _remoteComplete = RemoteConfigService::OnComplete().Subscribe([this] { RemoteComplete(); });
  _sceneChanged = engine::SceneManager::activeSceneChanged().Subscribe(
      [this](engine::Scene /*from*/, engine::Scene /*to*/) { OnSceneChanged(); });
}

void AssistentService::Dispose() {
  // The controller's object outlives scene loads, so it has to be destroyed explicitly.
  if (AssistentController* controller = _controller.Get()) engine::Destroy(controller->gameObject());
  _controller = nullptr;
  // Both callbacks capture this service, so they must not stay subscribed once it is disposed.
  _remoteComplete.Reset();
  _sceneChanged.Reset();
}

AssistentData* AssistentService::SceneData() {
  if (!data) data = AssistentData::Instance();
  return data.Get();
}

void AssistentService::RemoteComplete() {
  const AssistentData* scene = SceneData();
  // Nothing is created without dialogs, but a later completion report tries again.
  if (scene == nullptr || scene->IsNeedToDeactiveAssistent()) return;
  // One assistant per game, however often completion is reported.
  if (_controller) return;
  const engine::Template* source = engine::Resources::LoadTemplate(assistentTemplatePath);
  if (source == nullptr) {
    Logger.Warning(std::string("No assistant template at ").append(assistentTemplatePath));
    return;
  }
  engine::GameObject* copy = engine::Instantiate(*source);
  AssistentController* controller = copy != nullptr ? copy->GetComponent<AssistentController>() : nullptr;
  if (controller == nullptr) return;
  _controller = controller;
  // Makes the dialog manager, without which StartDialog would have no effect.
  controller->Initialize();
  data = AssistentData::Instance();
}

void AssistentService::StartDialog(AssistentType type) {
  AssistentController* controller = _controller.Get();
  const AssistentData* scene = SceneData();
  if (controller == nullptr || scene == nullptr) return;
  if (auto dialog = scene->GetAssistentDialog(type)) controller->SetDialog(std::move(dialog));
}

bool AssistentService::IsDialogActiveSelf(AssistentType type) {
  // Tells whether the scene's data holds a dialog of this type, not whether one is on screen.
  const AssistentData* scene = SceneData();
  return scene != nullptr && scene->GetAssistentDialog(type) != nullptr;
}

void AssistentService::HideDialog() {
  if (AssistentController* controller = _controller.Get()) controller->HideAssistent();
}

void AssistentService::OnSceneChanged() {
  AssistentController* controller = _controller.Get();
  if (controller == nullptr) return;
  // An idle manager is not complete either, so an idle panel is hidden as well. Hiding also
  // empties the queue and restarts stopped time.
  if (controller->dialogManager == nullptr || !controller->dialogManager->IsCommplete())
    controller->HideAssistent();
}

}  // namespace tarn
