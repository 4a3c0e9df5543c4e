#pragma once

// One quest row of the daily quests panel: name, progress bar and text, checkmark, and
// the replace and watch buttons with the arrows shown beside either. Each setter
// returns the view; the panel manager fills it.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/render/Sprite.h"
#include "engine/ui/PersistentEvent.h"

namespace tarn::engine::ui {
class Button;
class Image;
class RichText;
class Slider;
}  // namespace tarn::engine::ui

namespace tarn {

class UIDailyQuestView : public engine::Component {
 public:
  using ListenerId = engine::ui::PersistentEvent<>::ListenerId;

  engine::Ref<engine::GameObject> m_questHolder;
  engine::Ref<engine::GameObject> m_checkmarkHolder;
  engine::Ref<engine::GameObject> m_replaceButtonHolder;
  engine::Ref<engine::GameObject> m_watchButtonHolder;
  engine::Ref<engine::GameObject> m_arrowsHolder;
  engine::Ref<engine::ui::Image> m_backgroundImage;
  engine::Ref<engine::ui::Image> m_taskBackgroundImage;
  engine::Ref<engine::ui::RichText> m_questNameText;
  engine::Ref<engine::ui::Slider> m_progressSlider;
  engine::Ref<engine::ui::RichText> m_progressText;
  std::string m_progressFormat = "{0}/100";
  engine::Ref<engine::ui::Button> m_replaceButton;
  engine::Ref<engine::ui::Button> m_watchButton;

  ListenerId AddReplaceButtonClicked(std::function<void()> listener);
  void RemoveReplaceButtonClicked(ListenerId id);
  ListenerId AddWatchButtonClicked(std::function<void()> listener);
  void RemoveWatchButtonClicked(ListenerId id);
  void ClearReplaceButtonCallbacks();
  void ClearWatchButtonCallbacks();

  engine::Color QuestBackgroundColor() const;

  UIDailyQuestView& SetActive(bool active);
  UIDailyQuestView& SetQuestHolderState(bool shown);
  UIDailyQuestView& SetCheckmarkState(bool shown);
  UIDailyQuestView& SetProgressSliderState(bool shown);
  UIDailyQuestView& SetProgressTextState(bool shown);
  UIDailyQuestView& SetReplaceButtonState(bool shown);
  UIDailyQuestView& SetWatchButtonState(bool shown);
  UIDailyQuestView& SetBackgroundImageState(bool shown);
  UIDailyQuestView& SetQuestBackgroundImage(engine::SpritePtr sprite);
  UIDailyQuestView& SetQuestBackgroundColor(const engine::Color& color);
  UIDailyQuestView& SetQuestNameText(std::string_view text);
  // Clamped to [0, 1].
  UIDailyQuestView& SetProgressSliderValue(float progress);
  UIDailyQuestView& SetProgressText(std::string_view text);
  UIDailyQuestView& SetProgressText(int current, int expected);

  bool WantsFrameCallbacks() const override { return false; }

 private:
  // The arrows point at the buttons: shown while either holder is.
  void UpdateArrows();
};

}  // namespace tarn
