#pragma once

// A pop-up's close button that appears only after a while, so that an offer is seen
// before it can be dismissed.

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"

namespace tarn::engine::ui {
class Button;
}

namespace tarn {

class PopUpClose : public engine::Component {
 public:
  static constexpr float DefaultTimeToShow = 1.5F;  // s of scaled time

  engine::Ref<engine::ui::Button> button;
  float timeToShow = DefaultTimeToShow;  // s of scaled time before the button shows
  // Bound in the template (the pop-up's BackButton).
  engine::Event<> OnClose;

  void ShowButton();
  void ClosePopUp();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Task<> ShowLater();

  engine::Ref<engine::ui::Button> _bound;
  std::uint64_t _listener = 0;
  engine::Coroutine _showRoutine;
};

}  // namespace tarn
