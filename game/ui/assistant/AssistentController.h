#pragma once

// The tutorial assistant on screen: it takes queued dialogs, shows their phrases one
// at a time (stopping game time when a dialog asks for it) and moves on at a tap once
// a phrase has typed out. Its object survives scene loads.

#include <memory>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "game/ui/assistant/AssistentDialogManager.h"

namespace tarn {

class AssistentUIManager;

class AssistentController : public engine::Component {
 public:
  static constexpr std::string_view TemplatePath = "Assistent/[Assistent_Controller]";

  engine::Ref<AssistentUIManager> assistentUIManager;
  std::unique_ptr<AssistentDialogManager> dialogManager;
  bool isTextShowed = false;  // the current phrase has typed out completely

  // The panel's template: the controller with its canvas, portrait, name, phrase and
  // tap hint.
  static void RegisterTemplate();

  // Prepares the view, makes a fresh dialog manager and keeps the object across loads.
  void Initialize();
  void SetDialog(std::shared_ptr<const DialogData> dialog);
  void ShowAssistent(const DialogText& phrase, bool timeStop);
  // A tap: ends the slide or the typing, else moves on (or hides once complete).
  void OnClick();
  // Back to idle with time running and an empty queue.
  void HideAssistent();
  void OnTextAnimationFinish();
  bool IsComplete() const { return dialogManager != nullptr && dialogManager->IsCommplete(); }

  void Awake() override;
  void LateUpdate() override;

 private:
  engine::Subscription _showComplete, _requestShow, _requestHide;
};

}  // namespace tarn
