#pragma once

// The app-wide way to the tutorial assistant: once remote configuration completes it
// makes the assistant from its template (when the scene's assistant data holds
// dialogs) and then queues dialogs by tutorial. A change of the active scene hides an
// unfinished dialog. Without data, dialogs or template every call does nothing.
// No start-up registers it: the game keeps the assistant, but no tutorial asks for its
// dialogs; only tests do.

#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/base/IService.h"
#include "game/ui/assistant/AssistentRecords.h"

namespace tarn {

class AssistentController;
class AssistentData;

class AssistentService : public IService {
  TARN_SERVICE_TYPE(AssistentService)

 public:
  static constexpr std::string_view assistentTemplatePath = "Assistent/[Assistent_Controller]";

  void Prepare() override;
  void Initialize() override {}
  void Dispose() override;

  void RemoteComplete();
  void StartDialog(AssistentType type);
  bool IsDialogActiveSelf(AssistentType type);
  void HideDialog();
  AssistentController* Controller() const { return _controller.Get(); }
  void OnSceneChanged();

  DebugLogger Logger = IService::Create<AssistentService>();

 private:
  // The scene's data, found again once the scene that held it is gone.
  AssistentData* SceneData();

  engine::Ref<AssistentController> _controller;
  engine::Ref<AssistentData> data;
  engine::Subscription _remoteComplete, _sceneChanged;
};

}  // namespace tarn
