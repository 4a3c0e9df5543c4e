#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/ui/PersistentEvent.h"

namespace tarn::engine::ui {
class Button;
class Toggle;
}  // namespace tarn::engine::ui

namespace tarn {

// The rate-us pop-up: one to five stars, OK and close. A high rating, or any rating
// from an organic player, opens the store's in-app review.
class RateUsController : public engine::Component {
 public:
  static constexpr int CanvasSortingOrder = 120;
  static constexpr float ConfirmDelaySeconds = 0.1F;

  // Builds "[RateUs]".
  static void RegisterTemplate();

  std::vector<engine::Ref<engine::ui::Toggle>> _toggles;  // first star first
  engine::Ref<engine::ui::Button> _ok;
  engine::Ref<engine::ui::Button> _close;

  void OnEnable() override;
  void OnDisable() override;

  void ChooseStar(int index);
  void Confirm();
  void Close();
  int lastIndex() const { return _lastindex; }

 private:
  void RunReviewFlow();
  engine::Task<> ConfirmAfterReview();

  bool _isUpdating = false;
  int _lastindex = -1;
  std::uint64_t _okListener = 0, _closeListener = 0;
  std::vector<std::uint64_t> _starListeners;
};

// A button that asks for the rate-us prompt.
class RateUsButton : public engine::Component {
 public:
  engine::Ref<engine::ui::Button> mButton;

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::uint64_t _listener = 0;
};

}  // namespace tarn
