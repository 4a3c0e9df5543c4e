#pragma once

// The assistant's panel: a portrait, the racer's name and the phrase typed out letter
// by letter, sliding in at one of five positions. Every tween runs on unscaled time so
// the panel moves while game time is stopped.

#include <functional>
#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "game/ui/assistant/AssistentRecords.h"

namespace tarn::engine::ui {
class CanvasGroup;
class Image;
class RectTransform;
class TextGraphic;
}  // namespace tarn::engine::ui

namespace tarn {

// Marks the rectangle that holds the phrase.
class TextContainer : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

class AssistentUIManager : public engine::Component {
 public:
  // A phrase's text has been typed out completely.
  engine::Event<> OnShowComplete;

  engine::Ref<engine::ui::CanvasGroup> canvasGroup;
  engine::Ref<engine::ui::RectTransform> _mainRect;
  engine::Ref<engine::ui::RectTransform> _imageRect;
  engine::Ref<engine::ui::RectTransform> _nameRect;
  engine::Ref<engine::ui::RectTransform> _textContainerRect;
  engine::Ref<engine::ui::RectTransform> _assistentDialogRect;
  engine::Ref<engine::ui::RectTransform> _taptext;
  engine::Ref<engine::ui::Image> assistentImage;
  engine::Ref<engine::ui::TextGraphic> assistentNameText;
  engine::Ref<engine::ui::TextGraphic> dialogText;
  AssistentGlobalSettings data;
  bool isTypewriterAdvanced = true;
  engine::Tween TextAnimationTween;
  engine::Tween ShowingAnimation;
  std::function<void()> showAction;  // handed in by the controller; nothing invokes it
  std::shared_ptr<const AssistentPersonageData> assistentPersonageData;
  const PositionData* currentPositionData = nullptr;

  // Stores the timing, empties the texts and takes the portraits and layouts of the
  // scene's assistant data.
  void Initialize(const AssistentGlobalSettings& settings);
  // Slides the panel in at the phrase's position, then types the phrase. A position
  // without a layout shows nothing (with a warning).
  void Show(const DialogText& phrase, std::function<void()> action);
  void Hide();
  // Ends the slide (which starts the typing) and then the typing.
  void SkipTextAnimation();
  // False when the position has no layout.
  bool PreSetingUI(ShowPositionType type);
  void StartTypewriter(const DialogText& phrase);
  void KillAllTweens();
  bool IsStillAnimating() const { return ShowingAnimation.IsPlaying() || TextAnimationTween.IsPlaying(); }

  // The localised phrase as shown: double quotes trimmed from both ends, each
  // backslash-n a line break.
  static std::string PrepareText(std::string_view text);

  void Awake() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Tween _hiding;
  std::shared_ptr<const PositionsData> _positionsData;
};

}  // namespace tarn
