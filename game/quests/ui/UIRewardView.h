#pragma once

// The reward widgets of the daily quests panel: picture, name, info, claim button and
// checkmark; the daily one adds a completion count and an opening bar. Each setter
// returns the view. The background colour, fade and pulse setters do nothing.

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

class UIRewardView : public engine::Component {
 public:
  using ListenerId = engine::ui::PersistentEvent<>::ListenerId;

  engine::Ref<engine::GameObject> m_checkmarkHolder;
  engine::Ref<engine::ui::Image> m_backgroundImage;
  engine::Ref<engine::ui::Image> m_rewardImage;
  engine::Ref<engine::ui::RichText> m_rewardNameText;
  engine::Ref<engine::ui::RichText> m_rewardInfoText;
  engine::Ref<engine::ui::Button> m_claimRewardButton;

  ListenerId AddClaimButtonClicked(std::function<void()> listener);
  void RemoveClaimButtonClicked(ListenerId id);
  void ClearClaimRewardButtonCallbacks();

  UIRewardView& SetActive(bool active);
  UIRewardView& SetBackgroundImage(engine::SpritePtr sprite);
  UIRewardView& SetRewardImage(engine::SpritePtr sprite);
  UIRewardView& SetBackgroundImageState(bool shown);
  UIRewardView& SetRewardNameTextState(bool shown);
  UIRewardView& SetRewardInfoTextState(bool shown);
  UIRewardView& SetClaimButtonState(bool shown);
  UIRewardView& SetCheckmarkState(bool shown);
  UIRewardView& SetRewardNameText(std::string_view text);
  UIRewardView& SetRewardInfoText(std::string_view text);
  UIRewardView& SetBackgroundColor(const engine::Color& /*color*/) { return *this; }
  UIRewardView& SetRewardImageFade(float /*fade*/) { return *this; }
  UIRewardView& SetPulseAnimationState(bool /*enabled*/) { return *this; }

  bool WantsFrameCallbacks() const override { return false; }
};

class UIDailyRewardView : public UIRewardView {
 public:
  engine::Ref<engine::GameObject> m_completionHolder;
  engine::Ref<engine::ui::RichText> m_completedCountText;
  std::string m_completedCountFormat = "{0}/{1}";
  engine::Ref<engine::ui::Slider> m_openProgressSlider;

  UIDailyRewardView& SetCompletionHolderState(bool shown);
  UIDailyRewardView& SetCompletedCountText(std::string_view text);
  UIDailyRewardView& SetCompletedCountText(int current, int required);
  // Not clamped: the slider keeps the value within its own range.
  UIDailyRewardView& SetOpenProgressSliderValue(float value);
};

}  // namespace tarn
