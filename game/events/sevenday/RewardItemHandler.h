#pragma once

// The seven-day reward's panel: one view per day, a claim button while days are
// claimable and a countdown to the next day while none is. A claim press grants every
// claimable day through OnClaim, one call per day; the panel hides itself shortly after.

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "game/events/sevenday/RewardsData.h"

namespace tarn::engine {
class Animator;
class GameObject;
namespace ui {
class Button;
class Image;
class TextLabel;
}  // namespace ui
}  // namespace tarn::engine

namespace tarn {

// One day's view.
class ElementView : public engine::Component {
 public:
  engine::Ref<engine::GameObject> _active;     // shown for a day still to come
  engine::Ref<engine::GameObject> _container;  // holds the money text
  engine::Ref<engine::ui::Image> _glowEffect;  // on while claimable
  engine::Ref<engine::ui::TextLabel> _dayCounter;
  engine::Ref<engine::ui::TextLabel> _dayRewardDescription;
  engine::Ref<engine::Animator> _animator;
  bool IsActive = false;
  std::optional<DayReward> reward;

  void SetParams(int id, bool enable, const std::optional<DayReward>& dayReward, bool isCanClaim);
  void SetRewardType(const std::optional<DayReward>& dayReward);
  void IsDayActive(bool value);
  void ReadyToClaim(bool value);
};

class RewardItemHandler : public engine::Component {
 public:
  static constexpr float DefaultAutoHideDelay = 2.0F;  // s, real time

  engine::Event<> OnHide;
  engine::Event<int> OnClaim;  // the day number

  std::shared_ptr<const RewardsData> _data;
  std::vector<engine::Ref<ElementView>> _daysBackground;
  std::vector<engine::Ref<ElementView>> _daysActiveItems;
  engine::Ref<engine::ui::Button> _claimButton;
  engine::Ref<engine::GameObject> _timerButton;
  engine::Ref<engine::ui::TextLabel> _timerText;
  float _autoHideDelay = DefaultAutoHideDelay;
  int ActiveDay = 0;
  int CanClaimdays = 0;

  void Update() override;

  void ShowClaimButton(int progress, int available);
  void ClickClaimButton();
  void HideRewardPanel();
  // An editor aid: no code of the game calls it.
  void EditorShow();

  bool IsHiding() const { return _isHiding; }

 private:
  void UpdateRewardPanel();
  engine::Task<> AutoHide();

  engine::Coroutine _autoHideRoutine;
  bool _isHiding = false;
};

}  // namespace tarn
